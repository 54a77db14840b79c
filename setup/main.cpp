// TarnivoSetup: installs the converter, its help file, its video libraries and the uninstaller.
#include "setup_entry.h"

int main(int argc, char** argv) { return RunSetup(argc, argv); }
