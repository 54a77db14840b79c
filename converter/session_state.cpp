#include "session_state.h"

#include "gdi/bitmap.h"

// Out of line so that the owned bitmap's type is complete where it is destroyed.
TConverterSession::TConverterSession() = default;
TConverterSession::~TConverterSession() = default;
