#pragma once
// A conversion run through the windows without a real video: the main window, the message dialog
// and the settings dialog on one session, the scripted video of the engine tests, and a scripted
// user who answers each message dialog in turn and remembers what was asked.
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/run_checks.h"
#include "engine/scripted_video.h"
#include "gdi/bitmap.h"
#include "main_form.h"
#include "message_form.h"
#include "run_form.h"
#include "session_state.h"
#include "test_app.h"

namespace conversion_test {

class ConversionRun : public ::testing::Test, WithTestApp {
protected:
  ConversionRun() {
    session.Windows.Form1 = &main;
    session.Windows.sure_Form = &sure;
    session.Windows.RUN_FORM = &dialog;
    folder = std::filesystem::path(TARNIVO_TEST_TMP) / "conversion" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    session.AppFolder = folder.string() + "/";
    main.path->SetText(QString::fromStdString((folder / "clip.avi").string()));
    // Every showing of the message dialog is answered by the next scripted answer (close button
    // when none is left), after its activation has laid it out.
    auto activate = sure.OnShow;
    sure.OnShow = [this, activate] {
      activate();
      Asked.push_back(session.Message.MessageText.toStdString());
      AskedModes.push_back(static_cast<int>(session.Message.MessageMode));
      QTimer::singleShot(0, [this] { AnswerNext(); });
    };
  }

  // A video of the given size and frames per second; the selection is [start, end] in seconds.
  ScriptedVideo& UseVideo(int width, int height, int fps, int frames, double start, double end) {
    auto video = std::make_unique<ScriptedVideo>(width, height, frames, 1000000 / fps);
    ScriptedVideo& v = *video;
    dialog.SetVideo(std::move(video));
    session.Video.VideoWidth = width;
    session.Video.VideoHeight = height;
    session.Video.FrameDuration = 1000000 / fps;
    session.Video.RangeStart = static_cast<std::int64_t>(start * 1000000);
    session.Video.RangeEnd = static_cast<std::int64_t>(end * 1000000);
    session.Video.PlayPos = session.Video.RangeStart;
    session.Video.KeepAspect = false;
    main.pic_width->SetValue(width);
    main.pic_height->SetValue(height);
    return v;
  }

  // Format index, folder choice and rate, then the dialog's Run.
  void RunWith(int format, double rate) {
    dialog.ComboBox1->SetItemIndex(format);
    main.IPS->SetValue(rate);
    dialog.QorButton1Click(dialog.QorButton1);
  }

  void AnswerNext() {
    if (!sure.isVisible()) return;
    const char answer = Answers.empty() ? 'X' : Answers.front();
    if (!Answers.empty()) Answers.pop_front();
    using B = ui::TMouseButton;
    switch (answer) {
      case 'O': sure.OK_buttonMouseUp(sure.OK_button, B::mbLeft, {}, 1, 1); break;
      case 'Y': sure.YESALL_buttonMouseUp(sure.YESALL_button, B::mbLeft, {}, 1, 1); break;
      case 'N': sure.NO_buttonMouseUp(sure.NO_button, B::mbLeft, {}, 1, 1); break;
      case 'C': sure.cancel_buttonMouseUp(sure.cancel_button, B::mbLeft, {}, 1, 1); break;
      default: sure.QorButton2Click(sure.QorButton2); break;
    }
  }

  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TConverterSession session;
  TForm1 main{session};
  Tsure_Form sure{session, *main.main_button3};
  TRUN_FORM dialog{session};
  std::filesystem::path folder;
  std::deque<char> Answers;  // 'O' OK, 'Y' Yes to all, 'N' No, 'C' Cancel, anything else the close button
  std::vector<std::string> Asked;
  std::vector<int> AskedModes;
};

}  // namespace conversion_test
