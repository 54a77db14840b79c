// Uninstall: removes what the setup installed, guided by the install list beside it.
#include "os/file_size_signal.h"
#include "uninstall_entry.h"

int main(int argc, char** argv) {
  os::IgnoreFileSizeSignal();
  return RunUninstall(argc, argv);
}
