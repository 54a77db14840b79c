/*
 * Supplies the licence agreement that the wizard's licence page loads into its read-only text box.
 * It is one fixed string of numbered clauses separated by blank lines.
 */
#include "licence_text.h"

namespace setup {

QString LicenceText() {
  // QStringLiteral builds the string's data at compile time, so each call returns the same text
  // without converting it at run time. The embedded "\n\n" pairs are what the plain-text box shows
  // as paragraph breaks.
  return QStringLiteral(
      "TARNIVO LICENCE AGREEMENT\n"
      "\n"
      "Please read this agreement carefully before installing Tarnivo.\n"
      "\n"
      "1. Grant. You may install and use Tarnivo on any number of computers that you own or "
      "control, for private and for business purposes.\n"
      "\n"
      "2. Your pictures. The animated GIF images, TV walls and still images that you make with "
      "Tarnivo are yours. Tarnivo adds no marks of its own to them.\n"
      "\n"
      "3. Copies. You may give unchanged copies of the setup program to others, free of charge.\n"
      "\n"
      "4. Video libraries. Tarnivo carries video libraries of the FFmpeg project in its LibAV "
      "folder. They come under their own licences, which this agreement does not change.\n"
      "\n"
      "5. No warranty. Tarnivo is provided as it is, without any warranty. In no event shall the "
      "authors be liable for any damage arising from its use.\n"
      "\n"
      "6. Removal. You may remove Tarnivo at any time with the uninstaller it installs.\n");
}

}  // namespace setup
