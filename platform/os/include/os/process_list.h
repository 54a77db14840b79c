#pragma once
// A snapshot of the running processes, read from /proc.
#include <string>
#include <vector>

namespace os {

struct TProcessEntry {
  int Pid = 0;
  // The executable's file name without its folder: from the /proc/<pid>/exe link when it can be
  // read, else from the first word of the command line, else the kernel's short name (at most 15
  // signs).
  std::string ExeFile;
};

std::vector<TProcessEntry> ProcessSnapshot();

// The file name of an executable link target as the kernel reports it, without the " (deleted)"
// that it adds once the file has been removed or replaced.
std::string ExeFileName(const std::string& linkTarget);

}  // namespace os
