// Uninstall: removes what the setup installed, guided by the install list beside it.
#include "uninstall_entry.h"

int main(int argc, char** argv) { return RunUninstall(argc, argv); }
