#pragma once
// The exception classes every layer raises. Each carries its fixed English text; callers decide how
// to show it.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

class EInvalidGraphic : public Exception { using Exception::Exception; };
class EInvalidGraphicOperation : public Exception { using Exception::Exception; };
class EOutOfResources : public Exception { using Exception::Exception; };
class EOutOfMemory : public Exception {
public:
  EOutOfMemory() : Exception("Out of memory") {}
  explicit EOutOfMemory(const std::string& message) : Exception(message) {}
};
// The silent abort: a handler cancels an operation with it, and the operation ends without an error
// being shown.
class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
  explicit EAbort(const std::string& message) : Exception(message) {}
};
class EListError : public Exception { using Exception::Exception; };
class EConvertError : public Exception { using Exception::Exception; };
class EStreamError : public Exception { using Exception::Exception; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };

// Fixed texts of the raster layer.
inline constexpr const char* SReadError = "Stream read error";
inline constexpr const char* SWriteError = "Stream write error";
inline constexpr const char* SScanLine = "Scan line index out of range";
inline constexpr const char* SInvalidBitmap = "Bitmap image is not valid";
inline constexpr const char* SOutOfResources = "Out of system resources";
inline constexpr const char* SListIndexError = "List index out of bounds (%d)";
