#include "gdi/exceptions.h"
#include "imaging/still_writers.h"

// Waiting for the codec's GIF image.
void WriteGif(const TBitmap&, const TIOParamsVals&, TStream&) { throw EInvalidGraphicOperation("GIF writer is not available yet"); }
