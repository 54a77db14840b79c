#pragma once
// A main window with its message dialog, opened on videos that ffmpeg makes during the run. The
// open dialog and the plain message box are answered by the fixture; the message dialog is closed
// as soon as it shows, and every text either of them showed is kept.
#include <QApplication>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main_form.h"
#include "message_form.h"
#include "session_state.h"
#include "test_app.h"
#include "ui/dialogs.h"
#include "video_fixtures.h"

class ConverterWindow : public WithTestApp {
public:
  ConverterWindow() {
    form = std::make_unique<TForm1>(session);
    session.Windows.Form1 = form.get();
    dialog = std::make_unique<Tsure_Form>(session, *form->main_button3);
    session.Windows.sure_Form = dialog.get();
    // The program folder of a test is the tests' folder; the libraries are beside the programs.
    session.AppFolder = std::string(TARNIVO_PROGRAM_DIR) + "/";
    previousOpen_ = ui::SetOpenDialogHandler([this](const ui::TOpenDialog& d) {
      filterSeen = d.Filter;
      filterIndexSeen = d.FilterIndex;
      return nextFile;
    });
    previousBox_ = ui::SetMessageBoxHandler([this](const QString& text, const QString&) { boxes.push_back(text); });
    answerer_.setInterval(5);
    QObject::connect(&answerer_, &QTimer::timeout, [this] {
      if (dialog && dialog->Modal() && dialog->Visible()) {
        messages.push_back(session.Message.MessageText);
        dialog->QorButton2Click(nullptr);
      }
    });
    answerer_.start();
  }
  ~ConverterWindow() {
    answerer_.stop();
    ui::SetOpenDialogHandler(previousOpen_);
    ui::SetMessageBoxHandler(previousBox_);
    session.Windows.sure_Form = nullptr;
    dialog.reset();
    session.Windows.Form1 = nullptr;
    form.reset();
  }

  // Opens the file through the Open button's handler, as the user's choice in the open dialog.
  void Open(const std::filesystem::path& file) {
    nextFile = QString::fromStdString(file.string());
    form->OPEN_BUTTONClick(form->OPEN_BUTTON);
  }

  TConverterSession session;
  std::unique_ptr<TForm1> form;
  std::unique_ptr<Tsure_Form> dialog;
  std::optional<QString> nextFile;  // what the open dialog answers; empty: cancelled
  QString filterSeen;
  int filterIndexSeen = 0;
  std::vector<QString> boxes;       // plain message boxes
  std::vector<QString> messages;    // message dialog texts

private:
  ui::OpenDialogHandler previousOpen_;
  ui::MessageBoxHandler previousBox_;
  QTimer answerer_;
};
