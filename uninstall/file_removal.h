#pragma once
// Removing one file the install list names. The file is reached by the one walk of
// os/install_list.h (no link followed below the root) and unlinked from the folder the walk holds
// open, so a link planted in the installation folder (or a race that swaps a folder for one) cannot
// send the removal elsewhere. The file is not emptied first: a name that no longer leads to it
// costs nothing then.
#include "os/install_list.h"

namespace uninstall {

enum class TRemoval {
  Removed,  // the file is gone
  Missing,  // the file, or a folder on its way, was not there: nothing to do
  Refused,  // a link or something other than a folder on the way, or the name is a folder
  Failed,   // it was there and could not be removed
};

TRemoval RemoveListedFile(const os::TListedFile& file);

}  // namespace uninstall
