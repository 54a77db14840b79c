#include "ui/message_box.h"

#include <QMessageBox>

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
}  // namespace

int MessageBox(QWidget* owner, const QString& text, const QString& caption, TMsgButtons buttons, TMsgIcon icon) {
  TMessageBoxRequest request{owner, text, caption, buttons, icon};
  if (const MessageBoxAnswerer& answerer = CurrentAnswerer()) return answerer(request);

  QMessageBox box(QtIcon(icon), caption, TLabel::DisplayText(text),
                  buttons == TMsgButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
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
