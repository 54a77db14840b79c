#pragma once
// Failures of the form layer, in the family of the raster layer's exceptions.
#include "gdi/exceptions.h"

class EInvalidOperation : public Exception { using Exception::Exception; };

inline constexpr const char* SCannotShowModal = "Cannot make a visible window modal";
inline constexpr const char* SImageCanvasNeedsBitmap = "Can only modify an image if it contains a bitmap";
