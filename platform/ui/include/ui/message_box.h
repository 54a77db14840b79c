#pragma once
// The platform's plain message box with a caption, a choice of buttons and an icon, answered with
// the button pressed. It is a seam: tests put their own answerer in and read what was asked.
#include <QString>

#include <functional>

class QWidget;

namespace ui {

enum class TMsgButtons { Ok, YesNo };
enum class TMsgIcon { None, Question, Error, Information, Warning };

struct TMessageBoxRequest {
  QWidget* Owner = nullptr;
  QString Text;     // as the caller wrote it; a carriage return starts a new line on screen
  QString Caption;
  TMsgButtons Buttons = TMsgButtons::Ok;
  TMsgIcon Icon = TMsgIcon::None;
};

// Shows the box modally and returns mrOk, mrYes or mrNo (TModalResult). A Yes/No box closed
// without a button answers mrNo.
int MessageBox(QWidget* owner, const QString& text, const QString& caption, TMsgButtons buttons,
               TMsgIcon icon = TMsgIcon::None);

using MessageBoxAnswerer = std::function<int(const TMessageBoxRequest& request)>;
// Replaces the box (an empty function puts the real one back); returns the one before.
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

}  // namespace ui
