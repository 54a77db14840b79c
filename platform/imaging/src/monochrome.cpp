#include "imaging/monochrome.h"

#include "gdi/exceptions.h"

// Waiting for the codec's GIF image (frame import and monochrome reduction).
void ReduceToBlackWhite(TBitmap&, int) { throw EInvalidGraphicOperation("Monochrome reduction is not available yet"); }
void ConvertToBlackWhiteBmp(TBitmap&, int) { throw EInvalidGraphicOperation("Monochrome reduction is not available yet"); }
