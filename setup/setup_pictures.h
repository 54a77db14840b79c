#pragma once
// The pictures of the wizard's pages, drawn by the program itself.
#include <QImage>

namespace setup {

QImage SidePicture();    // 164 × 312, left of the welcome and finish pages
QImage HeaderPicture();  // 48 × 48, top right of the inner pages
QImage FolderPicture();  // 24 × 24, beside the destination text

}  // namespace setup
