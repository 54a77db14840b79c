// The capture through the window's own handler: the probe's last frame, resized, with the effect,
// written in the format of the chosen name and confirmed by other programs.
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gdi/bitmap.h"
#include "imaging_test_support.h"
#include "main_form.h"
#include "message_form.h"
#include "session_state.h"
#include "test_app.h"
#include "ui/dialogs.h"
#include "video/av_probe.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a main window and message dialog joined on one session, a fresh folder named
// after the test, and save dialog and message box handlers that record what they are shown; the
// destructor restores the previous handlers and unhooks the windows.
class Capture : public ::testing::Test, WithTestApp {
protected:
  Capture() {
    session_.Windows.Form1 = &main_;
    session_.Windows.sure_Form = &dialog_;
    dir_ = FreshTestDir(std::string("capture_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Counts each opening and records the filter index the dialog opened with, before any answer
    // is given; an answer with an empty name stands for Cancel.
    previousSave_ = ui::SetSaveDialogHandler([this](const ui::TSaveDialog& d) -> std::optional<ui::TSaveAnswer> {
      ++dialogs_;
      filterAtOpen_ = d.FilterIndex;
      if (answer_.FileName.isEmpty()) return std::nullopt;
      return answer_;
    });
    previousBox_ = ui::SetMessageBoxHandler([this](const QString& text, const QString&) { boxes_.push_back(text); });
  }
  ~Capture() override {
    ui::SetSaveDialogHandler(previousSave_);
    ui::SetMessageBoxHandler(previousBox_);
    session_.Windows.sure_Form = nullptr;
    session_.Windows.Form1 = nullptr;
  }
  void GiveTheProbeAFrame(int width = 96, int height = 64) {
    TBitmap& frame = main_.Probe->LastDecodedFrame();
    frame.SetPixelFormat(pf24bit);
    frame.SetSize(width, height);
    for (int y = 0; y < height; ++y) {
      auto* row = static_cast<std::uint8_t*>(frame.ScanLine(y));
      for (int x = 0; x < width; ++x) {
        // Blue rises with x, green with y and red is x XOR y, each stored as a byte; at (0, 0) all
        // three are 0, which the invert test relies on.
        row[3 * x] = static_cast<std::uint8_t>(x * 2);
        row[3 * x + 1] = static_cast<std::uint8_t>(y * 3);
        row[3 * x + 2] = static_cast<std::uint8_t>(x ^ y);
      }
    }
    // With the frame marked decoded and on screen the capture has a picture to take; with neither,
    // as in the test that sets this false, it stops at its message.
    main_.Probe->FrameDecoded = true;
    main_.Shown.Picture.Assign(&frame);  // on screen, as every frame the window decodes
  }
  void SetOutputSize(int w, int h) {
    // Without a video there is no aspect to couple the two fields with.
    main_.CheckBox5->SetChecked(false);
    main_.pic_width->setValue(w);
    main_.pic_height->setValue(h);
  }
  fs::path Choose(const std::string& name, int filter = 1) {
    answer_ = {QString::fromStdString((dir_ / name).string()), filter};
    return dir_ / name;
  }
  // Captures; were the overwrite question asked, it would be answered OK, as a user who wants the
  // picture would. The failure that escaped the capture, empty when none did.
  std::string CaptureAnsweringOk(bool& asked) {
    asked = false;
    // The waiter polls every 5 ms; its ticks run while the capture waits, and it acts only while
    // the dialog is modal, that is while the overwrite question is up.
    QTimer waiter;
    waiter.setInterval(5);
    QObject::connect(&waiter, &QTimer::timeout, [&] {
      if (!dialog_.Modal()) return;
      asked = true;
      dialog_.OK_buttonMouseUp(dialog_.OK_button, ui::TMouseButton::mbLeft, {}, 1, 1);
    });
    waiter.start();
    // A failure comes back as the exception's text so a test can compare the exact message; no
    // exception yields an empty string.
    try {
      main_.CAP_BUTTONClick(nullptr);
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }
  static std::string Identify(const fs::path& file, const std::string& prefix = "") {
    // head keeps the first line, one frame's, for formats that may hold several; a prefix such as
    // ppm: names ImageMagick's reader when the extension would not select it.
    return RunTool("identify -format '%m %w %h\\n' '" + prefix + file.string() + "' | head -n 1").output;
  }
  static std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  TConverterSession session_;
  TForm1 main_{session_};
  Tsure_Form dialog_{session_, *main_.main_button3};
  fs::path dir_;
  ui::TSaveAnswer answer_;
  int dialogs_ = 0, filterAtOpen_ = 0;
  std::vector<QString> boxes_;
  ui::SaveDialogHandler previousSave_;
  ui::MessageBoxHandler previousBox_;
};

}  // namespace

TEST_F(Capture, TheDialogListsTheFifteenFormatsWithTiffChosenAtFirst) {
  QStringList filters = ui::QtNameFilters(main_.SaveDialog1.Filter, false);
  ASSERT_EQ(filters.size(), 15);
  EXPECT_EQ(filters[0], QStringLiteral("JPEG Bitmap (JPG) (*.jpg)"));
  EXPECT_EQ(filters[2], QStringLiteral("TIFF Bitmap (TIF) (*.tif)"));
  EXPECT_EQ(filters[14], QStringLiteral("Multipage PCX (DCX) (*.dcx)"));
  GiveTheProbeAFrame();
  SetOutputSize(16, 16);
  Choose("first.tif", 3);
  main_.CAP_BUTTONClick(nullptr);
  // FilterIndex counts from 1, so the expected 3 is filters[2], the TIFF entry; this is the
  // dialog's first opening in the fixture.
  EXPECT_EQ(filterAtOpen_, 3);
}

TEST_F(Capture, EveryFormatOfTheListIsWrittenAtTheOutputSize) {
  GiveTheProbeAFrame();
  SetOutputSize(40, 30);
  // The cases share one fixture and folder; every name differs, so no overwrite question comes up,
  // and each filter index is that format's one-based entry, both BMP entries included.
  const struct {
    const char* name;
    int filter;
    const char* identified;  // what identify reports; empty: judged by opj_dump
    const char* prefix;
  } cases[] = {
      {"c.jpg", 1, "JPEG", ""},  {"c.gif", 2, "GIF", ""},   {"c.tif", 3, "TIFF", ""}, {"c.pcx", 4, "PCX", ""},
      {"c.png", 5, "PNG", ""},   {"c.bmp", 6, "BMP3", ""},  {"o.bmp", 7, "BMP3", ""},  {"c.tga", 8, "TGA", ""},
      {"c.pxm", 9, "PPM", "ppm:"}, {"c.ppm", 10, "PPM", ""}, {"c.pgm", 11, "PGM", ""}, {"c.pbm", 12, "PBM", ""},
      {"c.jp2", 13, "", ""},     {"c.j2k", 14, "", ""},     {"c.dcx", 15, "DCX", ""},
  };
  for (const auto& c : cases) {
    fs::path file = Choose(c.name, c.filter);
    main_.CAP_BUTTONClick(nullptr);
    ASSERT_TRUE(fs::exists(file)) << c.name;
    // JPEG 2000 files have an empty identify name and are judged instead by the image area
    // opj_dump reports, whose x1, y1 must be 40, 30.
    if (*c.identified) {
      std::string got = Identify(file, c.prefix);
      EXPECT_EQ(got, std::string(c.identified) + " 40 30\n") << c.name;
    } else {
      std::string dump = RunTool("opj_dump -i '" + file.string() + "'").output;
      EXPECT_NE(dump.find("x1=40, y1=30"), std::string::npos) << c.name << dump.substr(0, 400);
    }
  }
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(Capture, ANameWithoutExtensionGetsTheChosenFormatsOne) {
  GiveTheProbeAFrame();
  SetOutputSize(20, 10);
  Choose("plain", 5);
  main_.CAP_BUTTONClick(nullptr);
  // Filter 5 is PNG, so its extension is appended: plain becomes plain.png at 20 x 10.
  EXPECT_EQ(Identify(dir_ / "plain.png"), "PNG 20 10\n");
}

TEST_F(Capture, WithoutADecodedFrameItStopsAfterItsMessage) {
  main_.Probe->FrameDecoded = false;
  main_.Probe->LastError = "stream eof reached.";
  Choose("none.png", 5);
  main_.CAP_BUTTONClick(nullptr);
  ASSERT_EQ(boxes_.size(), 1u);
  // The box shows the probe's LastError after a fixed prefix, and the save dialog is never opened.
  EXPECT_EQ(boxes_[0], QStringLiteral("***ReadFrame failed: stream eof reached."));
  EXPECT_EQ(dialogs_, 0);
  EXPECT_FALSE(fs::exists(dir_ / "none.png"));
}

TEST_F(Capture, CancellingTheDialogWritesNothing) {
  GiveTheProbeAFrame();
  // An empty answer makes the save handler return nothing, which the capture takes as a cancel
  // after its one opening.
  answer_ = {};
  main_.CAP_BUTTONClick(nullptr);
  EXPECT_EQ(dialogs_, 1);
  EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(Capture, AnExistingFileIsKeptUnlessTheQuestionIsAnsweredOk) {
  GiveTheProbeAFrame();
  SetOutputSize(30, 20);
  // The question shows a long name's first 40 characters, as the run's does: whole characters,
  // also where the 40th lies outside the Basic Multilingual Plane (two UTF-16 units).
  const std::string face = "\xF0\x9F\x98\x80";  // U+1F600
  // A short name is shown whole with no hint; 45 a's plus .bmp are 49 characters, shown as 40 a's
  // and three dots with the full name as hint; in the third the 40th character is the face, kept
  // whole rather than cut between its two UTF-16 units.
  const struct {
    std::string name;
    std::string shown;  // in the question
    bool hinted;
  } cases[] = {
      {"short.bmp", "short.bmp", false},
      {std::string(45, 'a') + ".bmp", std::string(40, 'a') + "...", true},  // 49 characters
      {std::string(39, 'b') + face + "x.bmp", std::string(39, 'b') + face + "...", true},
  };

  QString asked, hint;
  bool hintShown = false;
  // The capture pumps messages before it asks, so the answer waits until the question is up.
  QTimer waiter;
  waiter.setInterval(5);
  // Arms the waiter for the next capture: the old slot is disconnected so one answerer acts per
  // question, ok is captured by value because the call returns long before the tick, and the timer
  // stops at the first question it sees.
  auto answer = [&](bool ok) {
    asked.clear();
    QObject::disconnect(&waiter, nullptr, nullptr, nullptr);
    QObject::connect(&waiter, &QTimer::timeout, [&, ok] {
      if (!dialog_.Modal()) return;
      waiter.stop();
      // The text, hint and hint switch are read while the question is up, before the click closes
      // it.
      asked = session_.Message.MessageText;
      hint = dialog_.Label1->toolTip();
      hintShown = dialog_.Label1->ShowHint();
      if (ok)
        dialog_.OK_buttonMouseUp(dialog_.OK_button, ui::TMouseButton::mbLeft, {}, 1, 1);
      else
        dialog_.cancel_buttonMouseUp(dialog_.cancel_button, ui::TMouseButton::mbLeft, {}, 1, 1);
    });
    waiter.start();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = Choose(c.name, 6);
    std::ofstream(file) << "keep me";
    answer(false);
    main_.CAP_BUTTONClick(nullptr);
    EXPECT_EQ(asked.toStdString(), c.shown + "\ralready exist,overwrite currently file?");
    EXPECT_EQ(hintShown, c.hinted);
    if (c.hinted) {
      EXPECT_EQ(hint.toStdString(), c.name);
    }
    // Cancelling leaves the planted bytes untouched and the hint is switched off again once the
    // question is gone; the second capture, answered OK, replaces the file with a 30 x 20 BMP.
    EXPECT_FALSE(dialog_.Label1->ShowHint());
    EXPECT_EQ(Bytes(file), "keep me");

    answer(true);
    main_.CAP_BUTTONClick(nullptr);
    EXPECT_EQ(Identify(file), "BMP3 30 20\n");
  }
}

TEST_F(Capture, ANameNoWriterKnowsIsRefusedAndNothingIsWritten) {
  GiveTheProbeAFrame();
  fs::path file = Choose("frame.xyz", 1);
  // An extension no writer handles, here with filter 1, makes the capture throw before any file is
  // created.
  EXPECT_THROW(main_.CAP_BUTTONClick(nullptr), std::exception);
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(Capture, TheEffectNamedInTheWindowIsApplied) {
  GiveTheProbeAFrame(40, 30);
  SetOutputSize(40, 30);
  main_.Label11->SetCaption(QStringLiteral("Invert"));
  fs::path file = Choose("inverted.png", 5);
  main_.CAP_BUTTONClick(nullptr);
  // Inverted: the frame's top-left pixel (0, 0, 0 in BGR) comes out white or nearly so.
  std::string pixel = RunTool("convert '" + file.string() + "' -format '%[pixel:p{0,0}]' info:").output;
  // Inverting the black pixel at (0, 0) gives 255 in its channels, which must appear in the pixel
  // text ImageMagick prints.
  EXPECT_NE(pixel.find("255"), std::string::npos) << pixel;
}

TEST_F(Capture, AFolderAtTheChosenNameIsAFailedWriteWithoutAQuestion) {
  GiveTheProbeAFrame();
  SetOutputSize(30, 20);
  const fs::path folder = Choose("shots.png", 5);
  fs::create_directory(folder);
  std::ofstream(folder / "inside") << "kept";
  bool asked = false;
  // A folder at the name is not offered for overwriting: the question is never asked, the write
  // failure escapes the capture with the name and the system's reason, and the folder and its file
  // stay as they were.
  const std::string failure = CaptureAnsweringOk(asked);
  EXPECT_FALSE(asked);
  EXPECT_EQ(failure, "Cannot create file \"" + folder.string() + "\". Is a directory");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(Bytes(folder / "inside"), "kept");
  // Nothing is left beside it either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(Capture, ALinkToAFolderAtTheChosenNameIsAFailedWriteAndStaysALink) {
  GiveTheProbeAFrame();
  SetOutputSize(30, 20);
  const fs::path shots = dir_ / "elsewhere" / "shots";
  fs::create_directories(shots);
  std::ofstream(shots / "inside") << "kept";
  const fs::path link = Choose("shots.tif", 3);
  // The link's relative target resolves against the link's own folder, dir_, so it points at the
  // folder made above.
  fs::create_symlink("elsewhere/shots", link);
  bool asked = false;
  const std::string failure = CaptureAnsweringOk(asked);
  EXPECT_FALSE(asked);
  // The failure names the link, not its target, and the link is neither replaced nor followed into
  // a written file: its target still holds only its own file.
  EXPECT_EQ(failure, "Cannot create file \"" + link.string() + "\". Is a directory");
  EXPECT_TRUE(fs::is_symlink(link));
  std::error_code ec;
  EXPECT_EQ(fs::read_symlink(link, ec), "elsewhere/shots");
  EXPECT_EQ(Bytes(shots / "inside"), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(shots), fs::directory_iterator()), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // the link and "elsewhere"
}
