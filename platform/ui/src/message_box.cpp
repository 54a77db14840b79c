#include "ui/message_box.h"

#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>

#include <utility>

#include "ui/form.h"
#include "ui/label.h"

namespace ui {
namespace {
MessageBoxAnswerer& CurrentAnswerer() {
  static MessageBoxAnswerer answerer;
  return answerer;
}

QMessageBox::Icon QtIcon(TMsgIcon icon) {
  switch (icon) {
    case TMsgIcon::Question: return QMessageBox::Question;
    case TMsgIcon::Error: return QMessageBox::Critical;
    case TMsgIcon::Information: return QMessageBox::Information;
    case TMsgIcon::Warning: return QMessageBox::Warning;
    case TMsgIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// A box centres itself: on its owner's window where that is shown, on the screen otherwise (a box
// owned by a hidden window would be centred on that, in the screen's corner). Qt's own placement
// allows for a window frame it guesses, which puts the box off centre wherever no window manager
// draws one. The box settles its size in its show event, before it is mapped, so the move lands
// before anything is drawn. It is no child of its owner: it belongs to it as its transient
// (ui::SetTransientOwner), as the forms and dialogs do.
class TBox : public QMessageBox {
 public:
  TBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons, QWidget* owner)
      : QMessageBox(icon, caption, text, buttons),
        owner_(owner && owner->isVisible() ? owner->window() : nullptr) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    QScreen* screen = this->screen();
    if (!owner_ && !screen) return;
    // The frame is placed, as move() places it.
    QRect place = frameGeometry();
    place.moveCenter(owner_ ? owner_->frameGeometry().center() : screen->availableGeometry().center());
    move(place.topLeft());
  }

 private:
  QWidget* const owner_;  // not owned; the window the box is centred on, null for the screen
};
}  // namespace

int MessageBox(QWidget* owner, const QString& text, const QString& caption, TMsgButtons buttons, TMsgIcon icon) {
  TMessageBoxRequest request{owner, text, caption, buttons, icon};
  if (const MessageBoxAnswerer& answerer = CurrentAnswerer()) return answerer(request);

  TBox box(QtIcon(icon), caption, TLabel::DisplayText(text),
           buttons == TMsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
  box.setTextFormat(Qt::PlainText);
  if (buttons == TMsgButtons::YesNo) box.setEscapeButton(QMessageBox::No);
  SetTransientOwner(box, owner);
  int answer = box.exec();
  if (buttons == TMsgButtons::Ok) return mrOk;
  return answer == QMessageBox::Yes ? mrYes : mrNo;
}

MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
  return std::exchange(CurrentAnswerer(), std::move(answerer));
}

}  // namespace ui
