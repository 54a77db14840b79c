// Pictures of the setup wizard's seven pages and of the uninstaller's window for a person to look
// at: written to <build>/screens/, or to <build>/screens/xcb/ on a real X11 display, where the
// screen's own rendering of the window is written beside the widget's.
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include "../uninstall/answer_boxes.h"
#include "install_env.h"
#include "os/user_rights.h"
#include "setup_form.h"
#include "test_app.h"
#include "uninstall_form.h"

namespace {

QDir ScreensDir() {
  QString path = QStringLiteral(TARNIVO_BUILD_DIR "/screens");
  if (QGuiApplication::platformName() == QLatin1String("xcb")) path += QStringLiteral("/xcb");
  QDir dir(path);
  dir.mkpath(QStringLiteral("."));
  return dir;
}

void Settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

void Write(QWidget& window, const QString& name) {
  Settle();
  QDir dir = ScreensDir();
  QImage image = window.grab().toImage();
  ASSERT_FALSE(image.isNull());
  ASSERT_TRUE(image.save(dir.filePath(name + ".png")));
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    for (int i = 0; i < 20; ++i) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QPoint origin = window.mapToGlobal(QPoint(0, 0));
    QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, origin.x(), origin.y(), window.width(), window.height());
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(dir.filePath(name + "_screen.png")));
  }
}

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
  uninstall::TForm1 status({folder / uninstall::kTempCopyName, {}, [] { return std::vector<os::TProcessEntry>{}; }});
  status.Show();
  status.Label30->SetCaption(QStringLiteral("/opt/Tarnivo/Tarnivo"));
  status.ProgressBar1->setRange(1, 14);
  status.ProgressBar1->setValue(3);
  Write(status, QStringLiteral("uninstall_status"));
  status.Timer1.SetEnabled(false);
  os::SetUserAdminCheck({});

  QDir dir = ScreensDir();
  for (const char* name : {"setup_1_welcome.png", "setup_4_tasks.png", "setup_7_finish.png", "uninstall_status.png"})
    EXPECT_TRUE(dir.exists(QString::fromLatin1(name))) << name;
}
