#pragma once
// Reading a whole file that someone else may have put in place: only a regular file, opened without
// waiting on a pipe or a device that stands at its name, and no larger than the caller's limit, so
// that the file can neither block nor exhaust the reader.
#include <cstddef>
#include <filesystem>
#include <string>

namespace os {

// Whether a link at the file's own name is followed (folders above it are always followed).
enum class TLinkAtName { Refused, Followed };

struct TFileBytes {
  bool Read = false;
  std::string Bytes;    // the whole file, when it was read
  std::string Refusal;  // empty when read; otherwise why, in a few plain words
};

// The bytes of the file at path, of at most largest bytes; a larger file is refused with
// tooLargeReason. The size is checked again while reading, since the file may grow meanwhile.
TFileBytes ReadRegularFile(const std::filesystem::path& path, std::size_t largest, TLinkAtName link,
                           const std::string& tooLargeReason);
// The same for the file of that name in the folder that folderFd holds open.
TFileBytes ReadRegularFileAt(int folderFd, const std::filesystem::path& name, std::size_t largest, TLinkAtName link,
                             const std::string& tooLargeReason);

}  // namespace os
