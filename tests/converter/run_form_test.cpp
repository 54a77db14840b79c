// The conversion settings dialog: its panels, its option handlers, what it keeps in Setup.ini, and
// the plan it makes of the main window's choices.
#include <QAbstractButton>
#include <QFileDialog>
#include <QGroupBox>
#include <QTest>

#include <fstream>

#include "conversion_fixture.h"
#include "os/ini_file.h"
#include "owned_dialog.h"
#include "ui/color_dialog.h"

using namespace conversion_test;
namespace fs = std::filesystem;

namespace {

class SettingsDialog : public ConversionRun {
protected:
  // Opens the dialog modally, runs `during` inside the showing and closes it with the close
  // button unless `during` ended the showing itself.
  void Open(const std::function<void()>& during) {
    QTimer::singleShot(0, [&] {
      during();
      if (dialog.Modal() && dialog.ModalResult() == mrNone) dialog.QorButton2Click(dialog.QorButton2);
    });
    dialog.ShowModal();
  }
  void WriteIni(const std::string& text) { std::ofstream(folder / "Setup.ini", std::ios::binary) << text; }
  TGroupBox* ShownPanel() const {
    TGroupBox* shown = nullptr;
    for (TGroupBox* g : {dialog.gif_setup, dialog.jpeg_setup, dialog.bmp_setup, dialog.tga_setup, dialog.TIF_SETUP,
                         dialog.ICO_SETUP})
      if (g->isVisible()) {
        EXPECT_EQ(shown, nullptr) << "two panels show";
        shown = g;
      }
    return shown;
  }
};

}  // namespace

TEST_F(SettingsDialog, WithoutSetupIniItOpensWithTheVideoFolderAndTheAnimatedGif) {
  EXPECT_EQ(dialog.ComboBox1->ItemIndex(), -1);  // no selection before the first opening
  Open([&] {
    EXPECT_TRUE(dialog.RadioButton1->Checked());
    EXPECT_EQ(dialog.Edit1->Text(), QString());
    EXPECT_FALSE(dialog.Edit1->isEnabled());
    EXPECT_EQ(dialog.ComboBox1->ItemIndex(), 0);
    EXPECT_EQ(ShownPanel(), dialog.gif_setup);
    EXPECT_EQ(dialog.gif_setup->pos(), QPoint(112, 158));
    EXPECT_EQ(dialog.Label8->Caption(), QStringLiteral("Quality : 80"));
    EXPECT_EQ(dialog.ani_delay->Text(), QStringLiteral("50"));
    EXPECT_TRUE(dialog.RadioButton3->Checked());
  });
  // Closing writes nothing.
  EXPECT_FALSE(fs::exists(folder / "Setup.ini"));
}

TEST_F(SettingsDialog, StoredValuesAreReadAtEachOpeningAndClosingLeavesTheFileByteForByte) {
  const std::string text = "; mine\r\n[Other]\r\nOutputFormat=1\r\n[Setup]\r\nOutputDir = /some/where \r\nOutputOption=7\r\nOutputFormat=5\r\n";
  WriteIni(text);
  Open([&] {
    EXPECT_TRUE(dialog.RadioButton2->Checked());
    EXPECT_TRUE(dialog.Edit1->isEnabled());
    EXPECT_TRUE(dialog.openfolderbutton->isEnabled());
    EXPECT_EQ(dialog.Edit1->Text(), QStringLiteral("/some/where"));
    EXPECT_EQ(dialog.ComboBox1->ItemIndex(), 5);
    EXPECT_EQ(ShownPanel(), dialog.TIF_SETUP);
  });
  EXPECT_EQ(ReadAll(folder / "Setup.ini"), text);

  struct Case {
    const char* format;
    int index;
    TGroupBox* panel;
  } cases[] = {{"9", -1, nullptr}, {"x1", 0, dialog.gif_setup}, {"", 0, dialog.gif_setup}, {"6", 6, nullptr},
               {"8", 8, dialog.ICO_SETUP}, {"-1", -1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    WriteIni(std::string("[Setup]\nOutputFormat=") + c.format + "\n");
    Open([&] {
      EXPECT_EQ(dialog.ComboBox1->ItemIndex(), c.index);
      EXPECT_EQ(ShownPanel(), c.panel);
    });
  }
}

TEST_F(SettingsDialog, FormatChoiceShowsItsPanel) {
  TGroupBox* panels[] = {dialog.gif_setup, nullptr, dialog.jpeg_setup, dialog.bmp_setup, dialog.tga_setup,
                         dialog.TIF_SETUP, nullptr, nullptr, dialog.ICO_SETUP};
  Open([&] {
    for (int i = 0; i < 9; ++i) {
      dialog.ComboBox1->SetItemIndex(i);
      dialog.ComboBox1Change(dialog.ComboBox1);
      EXPECT_EQ(ShownPanel(), panels[i]) << i;
      // Its whole frame stands above the progress band, which the background starts at 222.
      if (panels[i]) {
        EXPECT_LT(panels[i]->geometry().bottom(), 221) << i;
      }
    }
  });
}

TEST_F(SettingsDialog, DelayPresetsAndTheDelayFieldTakeOnlyDigits) {
  Open([&] {
    dialog.ani_delay1->SetItemIndex(0);
    dialog.ani_delay1Select(dialog.ani_delay1);
    EXPECT_EQ(dialog.ani_delay->Text(), QStringLiteral("0"));
    dialog.ani_delay1->SetItemIndex(4);
    dialog.ani_delay1Select(dialog.ani_delay1);
    EXPECT_EQ(dialog.ani_delay->Text(), QStringLiteral("500"));
    dialog.ani_delay->SetText(QString());
    dialog.ani_delay->setFocus();
    QTest::keyClicks(dialog.ani_delay, QStringLiteral("1a-2 3"));
    EXPECT_EQ(dialog.ani_delay->Text(), QStringLiteral("123"));
    QTest::keyClick(dialog.ani_delay, Qt::Key_Backspace);
    EXPECT_EQ(dialog.ani_delay->Text(), QStringLiteral("12"));
    dialog.jpeg_quality->SetValue(33);
    EXPECT_EQ(dialog.Label8->Caption(), QStringLiteral("Quality : 33"));
  });
}

TEST_F(SettingsDialog, TheSwatchTakesTheColourDialogsColourConfirmedOrNot) {
  int asked = 0;
  auto before = ui::SetColorDialogHandler([&](const ui::TColorDialog&) -> std::optional<QColor> {
    ++asked;
    return asked == 2 ? std::optional<QColor>(QColor(10, 20, 30)) : std::nullopt;
  });
  dialog.ico_cMouseDown(dialog.ico_c, ui::TMouseButton::mbLeft, {}, 1, 1);
  EXPECT_EQ(asked, 0);  // only while "TranspColor " is checked
  EXPECT_EQ(dialog.ico_c->BrushColor(), QColor(Qt::white));
  dialog.ico_tc->SetChecked(true);
  dialog.ico_cMouseDown(dialog.ico_c, ui::TMouseButton::mbLeft, {}, 1, 1);
  EXPECT_EQ(dialog.ico_c->BrushColor(), QColor(Qt::black));  // cancelled at first use
  dialog.ico_cMouseDown(dialog.ico_c, ui::TMouseButton::mbLeft, {}, 1, 1);
  EXPECT_EQ(dialog.ico_c->BrushColor(), QColor(10, 20, 30));
  dialog.ico_cMouseDown(dialog.ico_c, ui::TMouseButton::mbLeft, {}, 1, 1);
  EXPECT_EQ(dialog.ico_c->BrushColor(), QColor(10, 20, 30));  // the dialog kept the last confirmed one
  ui::SetColorDialogHandler(before);
}

// The real browser, not a stand-in: it once took on the dialog's style sheet as its child, and its
// labels were light grey on light grey.
TEST_F(SettingsDialog, TheFolderButtonOpensTheBrowserAsTheDialogsTransientInThePlatformsLookAndTakesItsFolder) {
  fs::create_directories(folder / "Stills");
  const QString stills = QString::fromStdString((folder / "Stills").string());
  Open([&] {
    dialog.RadioButton2->SetChecked(true);
    dialog.RadioButton2Click(dialog.RadioButton2);
    const auto checkAndChoose = [&](QFileDialog& browser) {
      owned_dialog::ExpectPlatformLook(browser);
      EXPECT_EQ(owned_dialog::TransientParent(browser), dialog.windowHandle());
      browser.setDirectory(stills);
      static_cast<QDialog&>(browser).accept();  // the file dialog's own, as its button does
    };
    const bool up =
        owned_dialog::WhileUp<QFileDialog>([&] { dialog.openfolderbuttonClick(dialog.openfolderbutton); }, checkAndChoose);
    EXPECT_TRUE(up) << "no browser came up";
    EXPECT_EQ(dialog.Edit1->Text().toStdString(), stills.toStdString());
  });
}

TEST_F(SettingsDialog, RunWithAnEmptyFolderTellsAndStillStoresTheKeysAndCloses) {
  WriteIni("# kept\n[Setup]\nOutputDir=/old\nExtra=1\n");
  UseVideo(32, 24, 10, 100, 0, 1);
  Open([&] {
    dialog.RadioButton2->SetChecked(true);
    dialog.Edit1->SetText(QString());
    dialog.ComboBox1->SetItemIndex(3);
    dialog.QorButton1Click(dialog.QorButton1);
    EXPECT_NE(dialog.ModalResult(), mrNone);  // the showing ends
  });
  EXPECT_EQ(Asked, std::vector<std::string>{"          Please select output folder!"});
  EXPECT_EQ(ReadAll(folder / "Setup.ini"), "# kept\n[Setup]\nOutputDir=\nExtra=1\nOutputOption=1\nOutputFormat=3\n");
}

// Where the program's own folder is not known (no /proc, started by a relative path), the dialog
// starts from the defaults and stores nothing: not even in the working folder, which may be anyone's.
TEST_F(SettingsDialog, WithoutAKnownProgramFolderTheSettingsAreTheDefaultsAndAreNotStored) {
  WriteIni("[Setup]\nOutputDir=/old\nOutputOption=1\nOutputFormat=3\n");
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  session.AppFolder.clear();
  EXPECT_EQ(dialog.SettingsFile(), "");
  UseVideo(32, 24, 10, 100, 0, 1);
  Open([&] {
    EXPECT_TRUE(dialog.RadioButton1->Checked());
    EXPECT_EQ(dialog.Edit1->Text(), QString());
    EXPECT_EQ(dialog.ComboBox1->ItemIndex(), 0);
    dialog.ComboBox1->SetItemIndex(2);
    dialog.QorButton1Click(dialog.QorButton1);
  });
  fs::current_path(before);
  EXPECT_EQ(ReadAll(folder / "Setup.ini"), "[Setup]\nOutputDir=/old\nOutputOption=1\nOutputFormat=3\n");
}

// A relative folder typed while the working folder is gone names no folder: the message says so
// with the folder as typed, rather than asking for a folder the field already holds.
TEST_F(SettingsDialog, RunWithAFolderInAWorkingFolderThatIsGoneSaysItCannotBeFound) {
  const fs::path before = fs::current_path();
  const fs::path gone = folder / "gone";
  fs::create_directory(gone);
  fs::current_path(gone);
  fs::remove(gone);
  UseVideo(32, 24, 10, 100, 0, 1);
  Open([&] {
    dialog.RadioButton2->SetChecked(true);
    dialog.Edit1->SetText(QStringLiteral("GIFs"));
    dialog.ComboBox1->SetItemIndex(7);
    dialog.QorButton1Click(dialog.QorButton1);
    EXPECT_NE(dialog.ModalResult(), mrNone);  // the showing ends
  });
  fs::current_path(before);
  EXPECT_EQ(Asked, std::vector<std::string>{"          The folder \"GIFs\" cannot be found!"});
  EXPECT_EQ(Files(), std::vector<std::string>{"Setup.ini"});
  EXPECT_EQ(os::TIniFile(folder / "Setup.ini").ReadString("Setup", "OutputDir", "?"), "GIFs");
}

TEST_F(SettingsDialog, AFailedStoreIsToldAndTheDialogClosesAllTheSame) {
  UseVideo(32, 24, 10, 100, 0, 0.1);
  // A folder stands where Setup.ini should be written.
  fs::create_directory(folder / "Setup.ini");
  Open([&] {
    dialog.ComboBox1->SetItemIndex(7);
    dialog.QorButton1Click(dialog.QorButton1);
    EXPECT_NE(dialog.ModalResult(), mrNone);  // the showing ends
  });
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].rfind("The settings could not be stored:\r", 0), 0u) << Asked[0];
}

TEST_F(SettingsDialog, AClickOnEitherFolderChoiceLeavesExactlyOneChosen) {
  // Real clicks, as the window system delivers them, on the chosen button and on the other one,
  // from either stored choice; the format panels' own choices stay as they were.
  const struct {
    const char* stored;         // "OutputOption"
    TRadioButton* TRUN_FORM::*click;
    bool toFolderAfter;
  } cases[] = {
      {"0", &TRUN_FORM::RadioButton1, false}, {"1", &TRUN_FORM::RadioButton2, true},
      {"0", &TRUN_FORM::RadioButton2, true},  {"1", &TRUN_FORM::RadioButton1, false},
  };
  for (const auto& c : cases) {
    TRadioButton* target = dialog.*c.click;
    SCOPED_TRACE(std::string("stored ") + c.stored + ", click " + target->objectName().toStdString());
    WriteIni(std::string("[Setup]\nOutputOption=") + c.stored + "\n");
    Open([&] {
      for (int click = 0; click < 3; ++click) {
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(6, target->height() / 2));
        EXPECT_EQ(dialog.RadioButton1->Checked(), !c.toFolderAfter) << click;
        EXPECT_EQ(dialog.RadioButton2->Checked(), c.toFolderAfter) << click;
        EXPECT_EQ(dialog.Edit1->isEnabled(), c.toFolderAfter) << click;
      }
      for (TRadioButton* kept : {dialog.RadioButton3, dialog.bmp_24, dialog.tga_24, dialog.TIF_24, dialog.ico_size_32,
                                 dialog.ico_256})
        EXPECT_TRUE(kept->Checked()) << kept->objectName().toStdString();
      // A choice inside a panel leaves the folder choice alone.
      QTest::mouseClick(dialog.RadioButton5, Qt::LeftButton, {}, QPoint(6, dialog.RadioButton5->height() / 2));
      EXPECT_TRUE(dialog.RadioButton5->Checked());
      EXPECT_FALSE(dialog.RadioButton3->Checked());
      EXPECT_EQ(dialog.RadioButton2->Checked(), c.toFolderAfter);
      dialog.RadioButton3->SetChecked(true);
    });
  }
}

TEST_F(SettingsDialog, EveryCaptionFitsItsControlAndEveryControlItsPanel) {
  Open([&] {
    for (int i = 0; i < 9; ++i) {
      dialog.ComboBox1->SetItemIndex(i);
      dialog.ComboBox1Change(dialog.ComboBox1);
      QApplication::processEvents();
      for (QAbstractButton* b : dialog.findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->text().isEmpty()) continue;
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        EXPECT_GE(b->height(), b->sizeHint().height() - 2) << b->text().toStdString();
        if (auto* panel = qobject_cast<QGroupBox*>(b->parentWidget())) {
          EXPECT_TRUE(panel->rect().adjusted(1, 0, -1, -1).contains(b->geometry())) << b->text().toStdString();
        }
      }
    }
  });
}

TEST_F(SettingsDialog, ThePlanIsMadeOfTheMainWindowsChoicesAndTheDialogsFieldsWithoutTheWindow) {
  // No main window to read: every value of the window comes in the choices.
  session.Windows.Form1 = nullptr;
  const struct {
    const char* name;
    bool toTypedFolder;
    TRunChoices choices;
    std::string folder;
  } cases[] = {
      {"beside the video, a series", false,
       {"/videos/clip.part1.avi", 120, 90, std::nullopt, TFrameEffect::Invert, 0.5, std::nullopt}, "/videos/"},
      {"typed folder, a wall", true,
       {"/videos/clip.part1.avi", 64, 48, rfNone, TFrameEffect::Blue, 30, TWallLayout{3, 4, 6}}, "/srv/out/"},
  };
  dialog.Edit1->SetText(QStringLiteral("/srv/out"));
  dialog.ComboBox1->SetItemIndex(8);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialog.RadioButton1->SetChecked(!c.toTypedFolder);
    dialog.RadioButton2->SetChecked(c.toTypedFolder);
    const TConversionPlan plan = dialog.ReadPlan(c.choices);
    EXPECT_EQ(plan.Format, TOutputFormat::Ico);
    EXPECT_EQ(plan.ToTypedFolder, c.toTypedFolder);
    EXPECT_EQ(plan.Folder, c.folder);
    EXPECT_EQ(plan.Base, "clip.part1");
    EXPECT_EQ(plan.OutputWidth, c.choices.OutputWidth);
    EXPECT_EQ(plan.OutputHeight, c.choices.OutputHeight);
    EXPECT_EQ(plan.Filter, c.choices.Filter);
    EXPECT_EQ(plan.Effect, c.choices.Effect);
    EXPECT_EQ(plan.Rate, c.choices.Rate);
    ASSERT_EQ(plan.Wall.has_value(), c.choices.Wall.has_value());
    if (plan.Wall) {
      EXPECT_EQ(plan.Wall->Rows, c.choices.Wall->Rows);
      EXPECT_EQ(plan.Wall->Columns, c.choices.Wall->Columns);
      EXPECT_EQ(plan.Wall->Space, c.choices.Wall->Space);
    }
  }
  session.Windows.Form1 = &main;
}
