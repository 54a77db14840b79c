// TarnivoSetup: installs the converter, its help file, its video libraries and the uninstaller.
#include "os/file_size_signal.h"
#include "setup_entry.h"

int main(int argc, char** argv) {
  os::IgnoreFileSizeSignal();
  return RunSetup(argc, argv);
}
