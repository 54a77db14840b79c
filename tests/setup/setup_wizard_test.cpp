// The wizard's pages and their navigation, the licence toggle, the destination folder for either
// user, Browse, the summary, the exit question and the finish step.
#include <unistd.h>

#include <gtest/gtest.h>

#include "../uninstall/answer_boxes.h"
#include "install_env.h"
#include "os/user_rights.h"
#include "setup_form.h"
#include "test_app.h"
#include "ui/folder_browser.h"

namespace fs = std::filesystem;
using setup::TForm1;

namespace {

// The exact wording every exit question must carry. Each box recorded by the cancel and close
// tests is compared against it, so any change to the form's text breaks those checks.
const QString kExitQuestion = QStringLiteral(
    "Exit Setup is not complete\uFF0CIf you exit now, the program will not be installed.\rYou may run setup again "
    "another time to complete the installed.\rExit Setup?");

const std::uint8_t kHelp[] = {'<', 'h', 't', 'm', 'l', '>'};
// These bytes are what the typed-path test reads back from the installed program file, so they
// must stay a valid "#!/bin/sh\n" line.
const std::uint8_t kProgram[] = {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'};
// The entry named "Tarnivo" is the one whose installed path the finish step starts (InstallDir +
// "Tarnivo") and whose bytes are read back after an install.
const setup::TPayloadEntry kPayload[] = {
    {"Tarnivo HELP.CHM", kHelp, kHelp + sizeof kHelp, false},
    {"Tarnivo", kProgram, kProgram + sizeof kProgram, true},
};

// Sets the admin check for the lifetime of the object and clears it with an empty function on
// destruction, so no test leaks its choice into the next. Nested scopes, as in the folder test,
// end one role before the next begins.
struct AsUser {
  explicit AsUser(bool admin) { os::SetUserAdminCheck([admin] { return admin; }); }
  ~AsUser() { os::SetUserAdminCheck({}); }
};

// Members are built in declaration order, so the form is made after the temporary home and the
// recording desktop and destroyed before them. Every box, answer, start and open the form causes
// lands in desktop.
class Wizard : public ::testing::Test, public WithTestApp {
protected:
  install_test::TestHome home;
  AnsweredDesktop desktop;
  TForm1 form{kPayload};

  // Walks from the welcome page to the ready page with the licence accepted.
  void ToReadyPage() {
    // Button1 leaves the welcome page and RadioButton1 accepts the licence, which enables
    // Button13. Button13, Button3 and Button7 then step through destination, tasks and ready.
    form.Button1Click();
    form.RadioButton1->click();
    form.Button13Click();
    form.Button3Click();
    form.Button7Click();
  }
};

}  // namespace

TEST_F(Wizard, ThePagesFollowEachOtherForwardAndBack) {
  AsUser admin(true);
  EXPECT_EQ(form.Caption(), QStringLiteral("Setup-Tarnivo"));
  EXPECT_EQ(form.size(), QSize(494, 358));
  EXPECT_EQ(form.CurrentPage(), form.Panel1);
  // Each step pairs a click handler with the panel it must lead to. Backs (Button17, Button6,
  // Button10, Button12) alternate with Nexts, so every page is entered from both sides.
  const struct {
    void (TForm1::*click)();
    TPanel* TForm1::*page;
  } steps[] = {
      {&TForm1::Button1Click, &TForm1::Panel1_5}, {&TForm1::Button17Click, &TForm1::Panel1},
      {&TForm1::Button1Click, &TForm1::Panel1_5}, {&TForm1::Button13Click, &TForm1::Panel2},
      {&TForm1::Button6Click, &TForm1::Panel1_5}, {&TForm1::Button13Click, &TForm1::Panel2},
      {&TForm1::Button3Click, &TForm1::Panel3},   {&TForm1::Button10Click, &TForm1::Panel2},
      {&TForm1::Button3Click, &TForm1::Panel3},   {&TForm1::Button7Click, &TForm1::Panel4},
      {&TForm1::Button12Click, &TForm1::Panel3},  {&TForm1::Button7Click, &TForm1::Panel4},
  };
  for (const auto& s : steps) {
    (form.*s.click)();
    TPanel* expected = form.*s.page;
    EXPECT_EQ(form.CurrentPage(), expected);
    // Exactly one of the seven panels may be visible after each step, and it must sit at the
    // origin. A page left shown or shifted fails here.
    for (TPanel* p : {form.Panel1, form.Panel1_5, form.Panel2, form.Panel3, form.Panel4, form.Panel5, form.Panel6})
      EXPECT_EQ(p->isVisibleTo(&form), p == expected);
    EXPECT_EQ(expected->pos(), QPoint(0, 0));
  }
  EXPECT_TRUE(desktop.Boxes.empty());
}

TEST_F(Wizard, NextOnTheLicencePageFollowsTheAgreementChoice) {
  form.Button1Click();
  EXPECT_TRUE(form.RadioButton2->Checked());
  EXPECT_FALSE(form.Button13->isEnabled());
  form.RadioButton1->click();
  EXPECT_TRUE(form.Button13->isEnabled());
  form.RadioButton2->click();
  EXPECT_FALSE(form.Button13->isEnabled());
  form.RadioButton1->click();
  form.Button17Click();
  form.Button1Click();
  EXPECT_TRUE(form.RadioButton1->Checked());
  EXPECT_TRUE(form.Button13->isEnabled());
  EXPECT_TRUE(form.Memo1->isReadOnly());
  EXPECT_FALSE(form.Memo1->toPlainText().isEmpty());
}

// An administrator gets /opt/Tarnivo and keeps a typed folder across Back and Next. A plain user
// gets Documents/Tarnivo again each time the page is entered, even after typing; without a
// Documents folder the default is Home/Tarnivo.
TEST_F(Wizard, AnAdministratorKeepsTheFolderAUserGetsTheDocumentsFolderEachTime) {
  {
    AsUser admin(true);
    form.Button1Click();
    form.RadioButton1->click();
    form.Button13Click();
    EXPECT_EQ(form.Edit1->Text(), QStringLiteral("/opt/Tarnivo"));
    form.Edit1->SetText(QStringLiteral("/srv/chosen"));
    form.Button6Click();
    form.Button13Click();
    EXPECT_EQ(form.Edit1->Text(), QStringLiteral("/srv/chosen"));
  }
  AsUser user(false);
  const QString documents = QString::fromStdString((home.Documents / "Tarnivo").string());
  form.Button6Click();
  form.Button13Click();
  EXPECT_EQ(form.Edit1->Text(), documents);
  form.Edit1->SetText(QStringLiteral("/srv/typed"));
  form.Button6Click();
  form.Button13Click();
  EXPECT_EQ(form.Edit1->Text(), documents);
  // Without a documents folder: the home folder.
  fs::remove_all(home.Documents);
  form.Button6Click();
  form.Button13Click();
  EXPECT_EQ(form.Edit1->Text(), QString::fromStdString((home.Home / "Tarnivo").string()));
}

TEST_F(Wizard, BrowseReplacesTheFolderOnlyWhenOneIsChosen) {
  std::vector<ui::TFolderBrowseRequest> asked;
  std::optional<QString> answer;
  // The handler answers nullopt (cancelled), then an empty string, then a path. Only the third
  // changes Edit1, and the path is used as given.
  ui::SetFolderBrowserHandler([&](const ui::TFolderBrowseRequest& r) {
    asked.push_back(r);
    return answer;
  });
  const QString before = form.Edit1->Text();
  form.Button5Click();
  EXPECT_EQ(form.Edit1->Text(), before);
  answer = QString();
  form.Button5Click();
  EXPECT_EQ(form.Edit1->Text(), before);
  answer = QStringLiteral("/media/disk");
  form.Button5Click();
  EXPECT_EQ(form.Edit1->Text(), QStringLiteral("/media/disk"));  // nothing appended
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].Title, QStringLiteral("Select Destination Location:"));
  EXPECT_EQ(asked[0].Owner, &form);
  ui::SetFolderBrowserHandler({});
}

// Each combination goes forward to the ready page and back to tasks with Button12. Label25 and
// Label26 must be visible exactly when their task box is ticked.
TEST_F(Wizard, TheReadyPageSumsUpTheFolderAndTheChosenTasks) {
  AsUser admin(true);
  form.Button1Click();
  form.RadioButton1->click();
  form.Button13Click();
  form.Edit1->SetText(QStringLiteral("/srv/Tarnivo"));
  form.Button3Click();
  const struct {
    bool desktop, quickLaunch;
  } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
  for (const auto& c : cases) {
    form.CheckBox1->SetChecked(c.desktop);
    form.CheckBox2->SetChecked(c.quickLaunch);
    form.Button7Click();
    EXPECT_EQ(form.Label20->Caption(), QStringLiteral("/srv/Tarnivo"));
    EXPECT_EQ(form.Label30->Caption(), QStringLiteral("/srv/Tarnivo"));
    EXPECT_EQ(form.Label25->isVisibleTo(form.Panel4), c.desktop);
    EXPECT_EQ(form.Label26->isVisibleTo(form.Panel4), c.quickLaunch);
    form.Button12Click();
  }
  // Changing the folder after the summary needs the way back.
  form.Button7Click();
  // The summary was filled when Button7 was clicked, so editing the field afterwards leaves
  // Label20 unchanged until the user goes back and forward again.
  form.Edit1->SetText(QStringLiteral("/elsewhere"));
  EXPECT_EQ(form.Label20->Caption(), QStringLiteral("/srv/Tarnivo"));
}

// The ready page names the folder that is written: "~" is the home folder, a relative path lies in
// the working folder, and the path is in normal form; the destination field keeps what was typed.
TEST_F(Wizard, TheReadyPageShowsTheFolderThatIsWrittenForATypedPath) {
  AsUser admin(true);
  const fs::path work = home.Root / "work";
  fs::create_directories(work);
  // Relative cases resolve against the working folder, so it is moved into work, which must stay
  // empty.
  ASSERT_EQ(chdir(work.c_str()), 0);
  const std::string h = home.Home.string(), w = work.string();
  // A ".." after a link is the parent of the link's target, as the system takes it.
  fs::create_directories(home.Home / "a");
  fs::create_directories(home.Home / "b" / "c");
  // a/link points to b/c, so "~/a/link/../Tarnivo" becomes c's parent b, giving real/b/Tarnivo. In
  // the second case, link to b/c, ".." to b, ".." to home, then a/Tarnivo. The canonical home is
  // used because these go through the link's real target.
  fs::create_directory_symlink("../b/c", home.Home / "a" / "link");
  const std::string real = fs::canonical(home.Home).string();
  const struct {
    const char* typed;
    std::string shown;
  } cases[] = {
      {"~/Tarnivo", h + "/Tarnivo"}, {"~", h},  {"~/", h}, {"~//a/./b/../Tarnivo/", h + "/a/Tarnivo"},
      {"Tarnivo", w + "/Tarnivo"},   {"./x/../Tarnivo", w + "/Tarnivo"}, {"~other/Tarnivo", w + "/~other/Tarnivo"},
      {"/srv//Tarnivo/", "/srv/Tarnivo"}, {"/", "/"},
      {"~/a/link/../Tarnivo", real + "/b/Tarnivo"}, {"~/a/link/./../../a/Tarnivo", real + "/a/Tarnivo"},
  };
  ToReadyPage();
  for (const auto& c : cases) {
    // Button12 and Button10 go back from ready to destination. The field is retyped there and
    // walked forward again, so Edit1 must still show the raw text.
    form.Button12Click();
    form.Button10Click();
    form.Edit1->SetText(QString::fromUtf8(c.typed));
    form.Button3Click();
    form.Button7Click();
    EXPECT_EQ(form.Label20->Caption().toStdString(), c.shown) << c.typed;
    EXPECT_EQ(form.Label30->Caption().toStdString(), c.shown) << c.typed;
    EXPECT_EQ(form.Edit1->Text(), QString::fromUtf8(c.typed));
  }

  // Installed from "~/…": the files are in the home folder, and no "~" folder is made.
  form.Button12Click();
  form.Button10Click();
  form.Edit1->SetText(QStringLiteral("~/Programs/Tarnivo"));
  form.Button3Click();
  form.Button7Click();
  // Button9 installs. InstallDir keeps a trailing slash, and the empty work folder shows no
  // literal "~" folder was made.
  form.Button9Click();
  ASSERT_EQ(form.CurrentPage(), form.Panel6);
  EXPECT_EQ(form.InstallDir, h + "/Programs/Tarnivo/");
  EXPECT_EQ(install_test::ReadFile(home.Home / "Programs" / "Tarnivo" / "Tarnivo"), "#!/bin/sh\n");
  EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(Wizard, CancelAnsweredNoStaysAndYesEndsWithoutInstalling) {
  AsUser admin(true);
  form.Show();
  void (TForm1::*cancels[])() = {&TForm1::Button2Click, &TForm1::Button2Click, &TForm1::Button4Click,
                                 &TForm1::Button8Click, &TForm1::Button11Click};
  void (TForm1::*next[])() = {&TForm1::Button1Click, nullptr, &TForm1::Button3Click, &TForm1::Button7Click, nullptr};
  form.RadioButton1->click();
  for (std::size_t i = 0; i < std::size(cancels); ++i) {
    TPanel* page = form.CurrentPage();
    // Each No must leave the page and form unchanged while adding exactly one box, so box i is the
    // i-th question.
    desktop.Answers = {mrNo};
    (form.*cancels[i])();
    EXPECT_EQ(form.CurrentPage(), page);
    EXPECT_FALSE(form.Ended());
    ASSERT_EQ(desktop.Boxes.size(), i + 1);
    EXPECT_EQ(desktop.Boxes[i].Text, kExitQuestion);
    EXPECT_EQ(desktop.Boxes[i].Caption, QStringLiteral("Tip"));
    EXPECT_EQ(desktop.Boxes[i].Buttons, ui::TMsgButtons::YesNo);
    EXPECT_EQ(desktop.Boxes[i].Icon, ui::TMsgIcon::None);
    if (i == 1) form.Button13Click();
    else if (next[i]) (form.*next[i])();
  }
  // The Cancel of the licence page is its own button with the same question.
  desktop.Answers = {mrYes};
  // A Yes ends the form and hides it, with nothing written below Data and nothing opened or
  // started.
  form.Button16->click();  // not on show: a click from code still asks
  EXPECT_TRUE(form.Ended());
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(install_test::FilesBelow(home.Data), std::vector<std::string>{});
  EXPECT_TRUE(desktop.Started.empty());
  EXPECT_TRUE(desktop.Opened.empty());
}

TEST_F(Wizard, ClosingAsksExceptOnTheFinishPageAndCancelWhileInstallingDoesNothing) {
  AsUser admin(true);
  form.Show();
  desktop.Answers = {mrNo};
  // Closing the window asks the same question, and a No keeps the form shown.
  form.close();
  EXPECT_TRUE(form.Visible());
  EXPECT_EQ(desktop.Boxes.size(), 1u);
  EXPECT_EQ(desktop.Boxes[0].Text, kExitQuestion);

  form.Button14->click();  // the installing page's Cancel has no action
  EXPECT_EQ(desktop.Boxes.size(), 1u);

  // Installed (a payload of two small files), the finish page closes without a question, without
  // the web page and without starting anything.
  ToReadyPage();
  // The install folder is taken from Label20, the field the ready page fills, so setting it
  // directly points the install at Root/dest.
  form.Label20->SetCaption(QString::fromStdString((home.Root / "dest").string()));
  form.Button9Click();
  ASSERT_EQ(form.CurrentPage(), form.Panel6);
  EXPECT_EQ(desktop.Boxes.size(), 1u);
  // On the finish page, closing needs no answer, so the box count stays at one.
  form.close();
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(desktop.Boxes.size(), 1u);
  EXPECT_TRUE(desktop.Opened.empty());
  EXPECT_TRUE(desktop.Started.empty());
}

TEST_F(Wizard, FinishOpensTheWebPageAndStartsTheInstalledConverterWhenAsked) {
  form.InstallDir = "/srv/Tarnivo/";
  // With the default boxes, finishing opens the home page with the default verb and starts the
  // program under InstallDir.
  form.Button15Click();
  EXPECT_TRUE(form.Ended());
  ASSERT_EQ(desktop.Opened.size(), 1u);
  EXPECT_EQ(desktop.Opened[0].Target, TARNIVO_HOME_PAGE);
  EXPECT_EQ(desktop.Opened[0].Verb, os::ShellVerb::Default);
  ASSERT_EQ(desktop.Started.size(), 1u);
  EXPECT_EQ(desktop.Started[0].Program, fs::path("/srv/Tarnivo/Tarnivo"));

  // The second form shares the same desktop recorder, so the counts add up. With CheckBox3
  // cleared, the page opens again but nothing more is started.
  TForm1 second;
  second.InstallDir = "/srv/Tarnivo/";
  second.CheckBox3->SetChecked(false);
  second.Button15Click();
  EXPECT_EQ(desktop.Opened.size(), 2u);
  EXPECT_EQ(desktop.Started.size(), 1u);
}
