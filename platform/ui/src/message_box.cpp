#include "ui/message_box.h"

#include <QMessageBox>
#include <QScreen>
#include <QShowEvent>

#include <memory>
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

// A box without a visible owner is centred on the screen by the box itself: Qt's own placement
// of such a box allows for a window frame it guesses, which puts it off centre wherever no window
// manager draws one. The box settles its size in its show event, before it is mapped, so the
// move lands before anything is drawn.
class TScreenCentredBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (QScreen* screen = this->screen()) {
      QRect place = geometry();
      place.moveCenter(screen->availableGeometry().center());
      move(place.topLeft());
    }
  }
};
}  // namespace

int MessageBox(QWidget* owner, const QString& text, const QString& caption, TMsgButtons buttons, TMsgIcon icon) {
  TMessageBoxRequest request{owner, text, caption, buttons, icon};
  if (const MessageBoxAnswerer& answerer = CurrentAnswerer()) return answerer(request);

  const auto standard = buttons == TMsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
  std::unique_ptr<QMessageBox> made;
  if (owner && owner->isVisible())
    made = std::make_unique<QMessageBox>(QtIcon(icon), caption, TLabel::DisplayText(text), standard, owner);
  else
    made = std::make_unique<TScreenCentredBox>(QtIcon(icon), caption, TLabel::DisplayText(text), standard, owner);
  QMessageBox& box = *made;
  box.setTextFormat(Qt::PlainText);
  if (buttons == TMsgButtons::YesNo) box.setEscapeButton(QMessageBox::No);
  int answer = box.exec();
  if (buttons == TMsgButtons::Ok) return mrOk;
  return answer == QMessageBox::Yes ? mrYes : mrNo;
}

MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
  return std::exchange(CurrentAnswerer(), std::move(answerer));
}

}  // namespace ui
