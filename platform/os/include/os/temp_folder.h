#pragma once
// A temporary folder of the program's own: made fresh (mkdtemp, or its like relative to a folder
// held open), so only the current user can enter it and nobody can have planted files or links in
// it beforehand.
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace os {

// The folder temporary folders are made in: $TMPDIR when it is an absolute folder, else /tmp.
std::filesystem::path SystemTempFolder();

// Makes <SystemTempFolder()>/<prefix>XXXXXX with mode 0700. An empty path, with ec set, when it
// cannot be made.
std::filesystem::path MakePrivateTempFolder(const std::string& prefix, std::error_code& ec);

// The same in another folder: <parent>/<prefix>XXXXXX with mode 0700.
std::filesystem::path MakePrivateFolderIn(const std::filesystem::path& parent, const std::string& prefix,
                                          std::error_code& ec);

// A file descriptor that closes itself; -1 holds none.
class TDescriptor {
public:
  TDescriptor() = default;
  explicit TDescriptor(int fd) : fd_(fd) {}
  TDescriptor(TDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  TDescriptor& operator=(TDescriptor&& other) noexcept;
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  ~TDescriptor();

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes the descriptor held now and holds fd.
  void Reset(int fd = -1);
  // Gives the descriptor up without closing it.
  int Release() { return std::exchange(fd_, -1); }

private:
  int fd_ = -1;
};

// Makes <prefix>XXXXXX, mode 0700, in the folder that parentFd holds, and opens it without
// following a link: no name is looked up anywhere but in that folder, so a folder of the same
// name elsewhere, or one renamed into its place later, is never the one returned. The new
// folder's owner (this user) and mode are checked through the descriptor. An empty descriptor,
// with ec set, when it cannot be made; name is the new folder's name.
TDescriptor MakePrivateFolderAt(int parentFd, const std::string& prefix, std::string& name, std::error_code& ec);

}  // namespace os
