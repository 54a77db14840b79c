/*
 * Runs a colour pick through the handler set by SetColorDialogHandler when there is one, else
 * through Qt's colour dialog made transient for the owner. Color changes only when the answer is a
 * valid colour.
 */
#include "ui/color_dialog.h"

#include <QColorDialog>

#include <utility>

#include "ui/form.h"

namespace ui {
namespace {
ColorDialogHandler& CurrentColorDialog() {
  static ColorDialogHandler handler;
  return handler;
}
}  // namespace

ColorDialogHandler SetColorDialogHandler(ColorDialogHandler handler) {
  // The handler replaced is returned, so a caller can put it back; an empty handler brings back
  // the Qt dialog.
  return std::exchange(CurrentColorDialog(), std::move(handler));
}

bool TColorDialog::Execute() {
  std::optional<QColor> chosen;
  if (const auto& handler = CurrentColorDialog()) {
    chosen = handler(*this);
  } else {
    QColorDialog dialog(Color);  // the owner's transient, not its child (as the file dialogs)
    SetTransientOwner(dialog, owner_);
    if (dialog.exec() == QDialog::Accepted) chosen = dialog.selectedColor();
  }
  // A cancelled dialog, a handler that gives no colour, and an invalid colour all leave Color as
  // it was and give false.
  if (!chosen || !chosen->isValid()) return false;
  Color = *chosen;
  return true;
}

}  // namespace ui
