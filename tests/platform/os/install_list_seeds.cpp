/*
 * Builds the starting inputs for the install list fuzz target, one string per seed. It covers
 * lists in the setup's own CR LF form, lines with dot segments, doubled or trailing slashes or the
 * bare folder, lists ended by LF alone or by CR alone, the marker with no line end, and no text at
 * all.
 */
#include "install_list_seeds.h"

std::vector<std::string> InstallListSeeds() {
  return {
      "Pellimor Uninstall\r\n@/Tarnivo/Tarnivo HELP.CHM\r\n@/Tarnivo/Tarnivo\r\n@/Tarnivo/Uninstall\r\n"
      "@/Tarnivo/LibAV/libmyutil.so\r\n@/Desktop/Tarnivo.desktop\r\n@/Tarnivo/Uninstall.txt\r\n",
      "Pellimor Uninstall\r\n@/Tarnivo/LibAV/escape/precious\r\n@/Tarnivo/out/precious\r\n@/Tarnivo/self/Tarnivo\r\n"
      "@/Tarnivo/up/outside/precious\r\n@/Tarnivo/link\r\n",
      "Pellimor Uninstall\r\n@/Tarnivo/../outside/precious\r\n@/Tarnivo/./Tarnivo\r\n@//Tarnivo/Tarnivo\r\n"
      "@/Tarnivo/LibAV/deep/../../Tarnivo\r\n@/Tarnivo/\r\n@/Tarnivo\r\n",
      "Pellimor Uninstall\n@/via/Tarnivo/Tarnivo\n@/via/via/Tarnivo/LibAV/libmyutil.so\n@/outside/back/Tarnivo\n"
      "@/outside/back/LibAV/escape/precious\n",
      "Pellimor Uninstall\r@/Desktop/Other.desktop\r@/Desktop/Tarnivo.desktop/x\r/etc/passwd\r\r..\r/\r",
      "Pellimor Uninstall",
      "",
  };
}
