/*
 * Owns one descriptor and closes it when replaced or destroyed; a move leaves the source holding
 * -1.
 */
#include "os/descriptor.h"

#include <unistd.h>

namespace os {

TDescriptor& TDescriptor::operator=(TDescriptor&& other) noexcept {
  if (this != &other) Reset(std::exchange(other.fd_, -1));
  return *this;
}

TDescriptor::~TDescriptor() { Reset(); }

void TDescriptor::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

}  // namespace os
