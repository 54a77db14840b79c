#pragma once
// Removing one file the install list names: the walk from the root opens every folder below it
// without following a link, and the file is unlinked from its folder, so a link planted in the
// installation folder (or a race that swaps a folder for one) cannot send the removal elsewhere.
// The file is not emptied first: a name that no longer leads to it costs nothing then.
#include <string>

#include "os/install_list.h"

namespace uninstall {

enum class TRemoval {
  Removed,  // the file is gone
  Missing,  // the file, or a folder on its way, was not there: nothing to do
  Refused,  // a link or something other than a folder on the way, or the name is a folder
  Failed,   // it was there and could not be removed
};

// Opens the folder that holds the file (walking Root and then every part but the last without
// following links). Returns the descriptor, or -1 with the outcome the removal would report.
int OpenListedFolder(const os::TListedFile& file, TRemoval& outcome);

TRemoval RemoveListedFile(const os::TListedFile& file);

}  // namespace uninstall
