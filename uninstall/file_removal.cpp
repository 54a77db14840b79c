#include "file_removal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace uninstall {

TRemoval RemoveListedFile(const os::TListedFile& file) {
  const os::TListedFolder folder = os::WalkToListedFile(file);
  switch (folder.State) {
    case os::TListedState::File:
      break;
    case os::TListedState::Missing:
    case os::TListedState::NoFolder:
      return TRemoval::Missing;
    case os::TListedState::Folder:  // folders stay
    case os::TListedState::Refused:
      return TRemoval::Refused;
    case os::TListedState::Failed:
      return TRemoval::Failed;
  }
  // A link is removed as the name it is; its target is never touched.
  if (::unlinkat(folder.Fd(), file.Parts.back().c_str(), 0) == 0) return TRemoval::Removed;
  return errno == ENOENT ? TRemoval::Missing : TRemoval::Failed;
}

}  // namespace uninstall
