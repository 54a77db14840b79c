#pragma once
// Between the raster layer's bitmaps and Qt's images: how a frame gets onto a form and back.
#include <QImage>

class TBitmap;

// The bitmap as a 24-bit blue-green-red image of the same size (colour tables resolved); a null
// image for an empty bitmap.
QImage BitmapToImage(const TBitmap& bitmap);

// Makes the bitmap a 24-bit copy of the image; a null image empties it.
void ImageToBitmap(const QImage& image, TBitmap& bitmap);
