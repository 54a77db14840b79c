// Runs the converter's own conversion on one clip, as a user would: the main window opens the clip,
// the output is 320 pixels wide at the given rate, and the settings dialog's Run makes one animated
// GIF at the given quality, or ("Frames") a numbered series of 24-bit PNG stills, the frames as the
// run hands them to its output before any colour reduction. Prints "<seconds> <fixed-wait seconds>" on one line; the fixed waits
// are the 60 ms per frame that the "Best" finishing sleeps between frames.
// The selection runs from the start to <seconds> (the whole clip when left out). A run that fails
// (the output cannot be written, say) prints its reason on standard error and ends with status 1.
// Usage: tarnivo_convert_driver <clip> <out folder> General|Good|Best|Frames <frames per second> [seconds]
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/conversion_names.h"
#include "main_form.h"
#include "message_form.h"
#include "os/file_size_signal.h"
#include "run_form.h"
#include "session_state.h"
#include "ui/dialogs.h"
#include "ui/application.h"

int main(int argc, char** argv) {
  os::IgnoreFileSizeSignal();
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s clip out-folder General|Good|Best|Frames rate [seconds]\n", argv[0]);
    return 2;
  }
  const std::string clip = argv[1], out = argv[2], quality = argv[3];
  const double rate = std::stod(argv[4]);
  static int qtArgc = 1;
  static char name[] = "tarnivo_convert_driver";
  static char* qtArgv[] = {name, nullptr};
  TApplication app(qtArgc, qtArgv);
  TConverterSession session;
  TForm1 main(session);
  Tsure_Form sure(session, *main.main_button3);
  TRUN_FORM dialog(session);
  session.Windows.Form1 = &main;
  session.Windows.sure_Form = &sure;
  session.Windows.RUN_FORM = &dialog;
  // The program folder with the video libraries, and a scratch Setup.ini beside the output.
  std::filesystem::create_directories(out);
  session.AppFolder = std::string(TARNIVO_PROGRAM_DIR) + "/";
  // Every question is closed at once: the finish question opens nothing.
  auto activate = sure.OnShow;
  sure.OnShow = [&] {
    activate();
    QTimer::singleShot(0, [&] { sure.QorButton2Click(sure.QorButton2); });
  };
  ui::SetOpenDialogHandler([&](const ui::TOpenDialog&) -> std::optional<QString> { return QString::fromStdString(clip); });
  main.OPEN_BUTTONClick(main.OPEN_BUTTON);
  if (main.path->Text().isEmpty()) {
    std::fprintf(stderr, "the clip could not be opened\n");
    return 1;
  }
  if (argc == 6) session.Video.RangeEnd = static_cast<std::int64_t>(std::stod(argv[5]) * 1e6);
  main.pic_width->SetValue(320);
  main.IPS->SetValue(rate);
  dialog.RadioButton2->SetChecked(true);
  dialog.Edit1->SetText(QString::fromStdString(out));
  const bool frames = quality == "Frames";
  dialog.ComboBox1->SetItemIndex(frames ? static_cast<int>(TOutputFormat::Png) : static_cast<int>(TOutputFormat::AnimatedGif));
  (quality == "General" ? dialog.RadioButton4 : quality == "Good" ? dialog.RadioButton5 : dialog.RadioButton3)->SetChecked(true);
  dialog.ani_delay->SetText(QStringLiteral("100"));
  const auto start = std::chrono::steady_clock::now();
  main.SeekVideoTo(session.Video.RangeStart);
  try {
    dialog.RunConversion();
  } catch (const std::exception& e) {
    // What the program shows in its error box (a failure in finishing the output, say), told here
    // as a failed run rather than an abort.
    std::fprintf(stderr, "convert_driver: %s\n", e.what());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double waits = quality == "Best" ? 0.060 * session.Video.OutputFrameCount : 0.0;
  std::printf("%.3f %.3f\n", seconds, waits);
  if (dialog.LastTally.Failed > 0) return 1;
  return dialog.LastTally.Written == (frames ? session.Video.OutputFrameCount : 1) ? 0 : 1;
}
