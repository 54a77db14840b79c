#pragma once
// The colour dialog, behind a seam that tests answer.
#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ui {

// Runs the colour dialog starting at Color; a confirmed choice becomes the new Color. The dialog
// keeps the colour last confirmed in it (black before any).
class TColorDialog {
public:
  explicit TColorDialog(QWidget* owner = nullptr) : owner_(owner) {}
  QColor Color = Qt::black;
  // True when the user confirmed a colour.
  bool Execute();

private:
  QWidget* owner_;
};

// The answer of a colour dialog: a colour, or nothing for a cancelled dialog.
using ColorDialogHandler = std::function<std::optional<QColor>(const TColorDialog& dialog)>;
ColorDialogHandler SetColorDialogHandler(ColorDialogHandler handler);

}  // namespace ui
