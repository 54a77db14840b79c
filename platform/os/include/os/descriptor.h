#pragma once
// An open file descriptor owned by one object.
#include <utility>

namespace os {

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

}  // namespace os
