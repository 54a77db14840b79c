/*
 * Implements seekable byte streams: a generic base and two stores, a growable memory buffer with
 * its own position and a C stdio file. The base builds Size, exact-length reads and writes, and
 * chunked copying out of each subclass's Read, Write and Seek. Short transfers become EReadError
 * or EWriteError only through ReadBuffer and WriteBuffer; Read and Write themselves just report
 * counts.
 */
#include "gdi/stream.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "gdi/exceptions.h"

std::int64_t TStream::Size() {
  // Finds the size by seeking to the end, then puts the position back where it was.
  const std::int64_t pos = Seek(0, TSeekOrigin::soCurrent);
  const std::int64_t end = Seek(0, TSeekOrigin::soEnd);
  Seek(pos, TSeekOrigin::soBeginning);
  return end;
}

void TStream::SetSize(std::int64_t) { throw EStreamError("Stream size cannot be changed"); }

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError(SReadError);
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError(SWriteError);
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  // A count of 0 copies the whole source from its start, not from the current position.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  // Copies in blocks of at most 64 KiB: 150000 bytes go as 65536, 65536 and 18928.
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, 1 << 16)));
  std::int64_t left = count;
  while (left > 0) {
    const std::int64_t n = std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size()));
    source.ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

// --- TMemoryStream ---------------------------------------------------------------------------

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  const std::int64_t size = Size();
  if (count <= 0 || pos_ >= size) return 0;
  const std::int64_t n = std::min(count, size - pos_);
  std::memcpy(buffer, data_.data() + pos_, static_cast<std::size_t>(n));
  pos_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  const std::int64_t end = pos_ + count;
  // Writing past the end first grows the buffer to the new end, so a gap left by seeking beyond it
  // is filled by the resize.
  if (end > Size()) data_.resize(static_cast<std::size_t>(end));
  std::memcpy(data_.data() + pos_, buffer, static_cast<std::size_t>(count));
  pos_ = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = pos_;
  if (origin == TSeekOrigin::soEnd) base = Size();
  // Seeking before the start clamps to 0; seeking past the end is allowed, and Read there returns
  // 0 until a Write grows the buffer.
  pos_ = std::max<std::int64_t>(0, base + offset);
  return pos_;
}

void TMemoryStream::SetSize(std::int64_t size) {
  data_.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, size)));
  if (pos_ > size) pos_ = size;
}

void TMemoryStream::Clear() {
  data_.clear();
  pos_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const std::int64_t size = source.Size();
  SetSize(size);
  // Reads exactly size bytes into the resized buffer, so a source shorter than it claimed raises
  // EReadError.
  source.ReadBuffer(data_.data(), size);
  pos_ = 0;
}

void TMemoryStream::LoadFromFile(const std::filesystem::path& path) {
  TFileStream file(path, TFileMode::fmOpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& target) { target.WriteBuffer(data_.data(), Size()); }

void TMemoryStream::SaveToFile(const std::filesystem::path& path) {
  TFileStream file(path, TFileMode::fmCreate);
  SaveToStream(file);
}

// --- TFileStream -----------------------------------------------------------------------------

TFileStream::TFileStream(const std::filesystem::path& path, TFileMode mode) : path_(path) {
  const char* how = "rb";
  switch (mode) {
    case TFileMode::fmOpenRead: how = "rb"; break;
    case TFileMode::fmOpenWrite:
    // Both write modes open an existing file without truncating it and fail if it is missing; only
    // fmCreate creates or empties the file.
    case TFileMode::fmOpenReadWrite: how = "r+b"; break;
    case TFileMode::fmCreate: how = "w+b"; break;
  }
  file_ = std::fopen(path.c_str(), how);
  if (!file_) {
    const std::string reason = std::strerror(errno);
    if (mode == TFileMode::fmCreate)
      throw EFCreateError("Cannot create file \"" + path.string() + "\". " + reason);
    throw EFOpenError("Cannot open file \"" + path.string() + "\". " + reason);
  }
}

TFileStream::~TFileStream() {
  if (file_) std::fclose(file_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  return static_cast<std::int64_t>(std::fread(buffer, 1, static_cast<std::size_t>(count), file_));
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  return static_cast<std::int64_t>(std::fwrite(buffer, 1, static_cast<std::size_t>(count), file_));
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET : origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  if (fseeko(file_, static_cast<off_t>(offset), whence) != 0) return -1;
  return static_cast<std::int64_t>(ftello(file_));
}

void TFileStream::SetSize(std::int64_t size) {
  // Buffered bytes are flushed first so they cannot land beyond the truncated end afterwards.
  std::fflush(file_);
  if (ftruncate(fileno(file_), static_cast<off_t>(size)) != 0) throw EWriteError(SWriteError);
  if (Position() > size) Seek(size, TSeekOrigin::soBeginning);
}
