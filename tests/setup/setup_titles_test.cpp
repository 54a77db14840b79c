// The titles of the setup's and the uninstaller's windows and message boxes are their captions
// alone, as the widgets hold them and, on a real X11 display (setup_titles_xvfb), as the window
// manager reads them.
#include <QTimer>
#include <gtest/gtest.h>

#include "install_env.h"
#include "os/user_rights.h"
#include "setup_form.h"
#include "shown_title.h"
#include "test_app.h"
#include "uninstall_form.h"

namespace {

const std::uint8_t kBytes[] = {'x'};
const setup::TPayloadEntry kPayload[] = {{"Tarnivo", kBytes, kBytes + 1, true}};

// Reads the title of each message box that opens while action runs, and closes it (a question is
// answered No). Each box's title is read until it is the next one expected (see ShownTitle).
std::vector<std::string> TitlesOfBoxes(const std::vector<std::string>& expected, const std::function<void()>& action) {
  std::vector<std::string> titles;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      titles.push_back(titles::ShownTitle(*box, titles.size() < expected.size() ? expected[titles.size()] : ""));
      box->close();
    }
  });
  watch.start();
  action();
  return titles;
}

}  // namespace

TEST(Titles, TheSetupAndTheUninstallerShowTheirCaptionsAlone) {
  // The titles of the message boxes.
  const std::vector<std::string> tip{"Tip"}, setup{"Setup-TARNIVO"}, uninstaller{"Tarnivo Uninstall"};
  TestApp()->SetTitle(QStringLiteral("Setup-TARNIVO"));
  install_test::TestHome home;
  os::SetUserAdminCheck([] { return true; });
  {
    setup::TForm1 form(kPayload);
    form.Show();
    EXPECT_EQ(titles::ShownTitle(form, "Setup-Tarnivo"), "Setup-Tarnivo");
    // The exit question, and an installation that cannot make its folder.
    EXPECT_EQ(TitlesOfBoxes(tip, [&] { form.Button2Click(); }), tip);
    install_test::WriteFile(home.Root / "a file", "x");
    form.Label20->SetCaption(QString::fromStdString((home.Root / "a file" / "Tarnivo").string()));
    EXPECT_EQ(TitlesOfBoxes(setup, [&] { form.Button9Click(); }), setup);
  }
  os::SetUserAdminCheck({});

  TestApp()->SetTitle(QStringLiteral("Tarnivo Uninstall"));
  const std::filesystem::path install = home.Root / "Tarnivo";
  install_test::WriteFile(install / "Uninstall", "program");
  install_test::WriteFile(install / "Uninstall.txt", "Pellimor Uninstall\r\n");
  // The first run's question, answered No.
  EXPECT_EQ(TitlesOfBoxes(tip, [&] {
              uninstall::TForm1 first({{install / "Uninstall"}, {}, [] { return std::vector<os::TProcessEntry>{}; }});
            }),
            tip);
  // The second run's window, and its report of a list it cannot use.
  uninstall::TForm1 second({{install / "uninstall"}, {}, [] { return std::vector<os::TProcessEntry>{}; }});
  second.Show();
  EXPECT_EQ(titles::ShownTitle(second, "Tarnivo Uninstall"), "Tarnivo Uninstall");
  second.Timer1.SetEnabled(false);
  install_test::WriteFile(install / "Uninstall.txt", "not a list\r\n");
  EXPECT_EQ(TitlesOfBoxes(uninstaller, [&] {
              uninstall::TForm1 broken({{install / "uninstall"}, {}, [] { return std::vector<os::TProcessEntry>{}; }});
            }),
            uninstaller);
}
