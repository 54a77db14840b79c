// Pictures of the setup wizard's seven pages and of the uninstaller's window for a person to look
// at: written to <build>/screens/, or to <build>/screens/xcb/ on a real X11 display, where the
// screen's own rendering of the window is written beside the widget's.
#include <QDir>
#include <gtest/gtest.h>

#include "../uninstall/answer_boxes.h"
#include "install_env.h"
#include "os/user_rights.h"
#include "screens_support.h"
#include "setup_form.h"
#include "test_app.h"
#include "uninstall_form.h"

namespace {

using screens::Write;

const std::uint8_t kBytes[] = {'x'};
const setup::TPayloadEntry kPayload[] = {{"Tarnivo", kBytes, kBytes + 1, true}};

}  // namespace

TEST(Screens, EverySetupPageAndTheUninstallWindow) {
  TestApp();
  install_test::TestHome home;
  AnsweredDesktop desktop;
  os::SetUserAdminCheck([] { return true; });

  setup::TForm1 form(kPayload);
  form.Show();
  Write(form, QStringLiteral("setup_1_welcome"));
  form.Button1Click();
  form.RadioButton1->click();
  Write(form, QStringLiteral("setup_2_licence"));
  form.Button13Click();
  Write(form, QStringLiteral("setup_3_destination"));
  form.Button3Click();
  Write(form, QStringLiteral("setup_4_tasks"));
  form.Button7Click();
  Write(form, QStringLiteral("setup_5_ready"));
  // The installing page as it stands halfway through.
  form.Panel4->hide();
  form.Panel5->show();
  form.Label30->SetCaption(QStringLiteral("/opt/Tarnivo/LibAV/libavcodec.so.59"));
  form.ProgressBar1->setRange(1, 12);
  form.ProgressBar1->setValue(7);
  Write(form, QStringLiteral("setup_6_installing"));
  form.Panel5->hide();
  form.Panel6->show();
  Write(form, QStringLiteral("setup_7_finish"));
  form.hide();

  // The uninstaller's second run, just before it removes the files.
  std::filesystem::path folder = home.Root / "copy";
  install_test::WriteFile(folder / "Uninstall.txt", "Pellimor Uninstall\r\n/opt/Tarnivo/Tarnivo\r\n");
  uninstall::TForm1 status({{folder / uninstall::kTempCopyName}, {}, [] { return std::vector<os::TProcessEntry>{}; }});
  status.Show();
  status.Label30->SetCaption(QStringLiteral("/opt/Tarnivo/Tarnivo"));
  status.ProgressBar1->setRange(1, 14);
  status.ProgressBar1->setValue(3);
  Write(status, QStringLiteral("uninstall_status"));
  status.Timer1.SetEnabled(false);
  os::SetUserAdminCheck({});

  QDir dir = screens::ScreensDir();
  for (const char* name : {"setup_1_welcome.png", "setup_4_tasks.png", "setup_7_finish.png", "uninstall_status.png"})
    EXPECT_TRUE(dir.exists(QString::fromLatin1(name))) << name;
}
