#pragma once
// Bilinear resizing of fast DIBs in 16.16 fixed point.
#include "imaging/fast_dib.h"

// Fills dest (already sized) from source. Destination pixel (i, j), j in storage order, samples the
// source at (i * xstep, j * ystep) with xstep = ((source width - 1) << 16) / dest width; the two
// rows get the weights 65536 - fy and fy + 1, each split between the two columns by fx; every
// channel is the weighted sum >> 16. Neighbours past the edge are clamped to it, and the products
// are formed in 64 bits, so sources one pixel wide or high stay in the picture and in range.
// Both DIBs must hold 24 bits per pixel; an empty source or destination leaves dest as it is.
void DibResizeBilinear(const TFastDIB& source, TFastDIB& dest);
