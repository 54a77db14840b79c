// The application's title names the program and captions its plain boxes, but no window's title
// carries it: each window and message box shows its own caption alone, also to the window
// manager of a real display (this program runs under the offscreen platform and under Xvfb).
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include "shown_title.h"
#include "test_app.h"
#include "ui/form.h"
#include "ui/message_box.h"

namespace {

// The title of the message box that opens next with the caption, read while it is on show (until
// it is the caption, see ShownTitle); the box is then closed.
std::string TitleOfNextBox(QWidget* owner, const QString& caption) {
  std::string shown;
  QTimer::singleShot(0, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    shown = titles::ShownTitle(*box, caption.toStdString());
    box->close();
  });
  ui::MessageBox(owner, QStringLiteral("A question"), caption, ui::TMsgButtons::YesNo);
  return shown;
}

TEST(ApplicationTitle, WindowsAndMessageBoxesShowTheirOwnCaptionAlone) {
  TApplication* app = TestApp();
  const struct {
    const char* application;
    const char* window;
  } programs[] = {
      {"Tarnivo", "About"},
      {"Setup-TARNIVO", "Setup-Tarnivo"},
      {"Tarnivo Uninstall", "Tarnivo Uninstall"},
  };
  for (const auto& p : programs) {
    SCOPED_TRACE(p.application);
    app->SetTitle(QString::fromUtf8(p.application));
    EXPECT_EQ(app->Title(), QString::fromUtf8(p.application));
    EXPECT_EQ(QApplication::applicationName(), QString::fromUtf8(p.application));
    TForm form;
    form.SetCaption(QString::fromUtf8(p.window));
    form.resize(200, 100);
    form.Show();
    EXPECT_EQ(titles::ShownTitle(form, p.window), p.window);
    EXPECT_EQ(TitleOfNextBox(&form, QStringLiteral("Tip")), "Tip");
    EXPECT_EQ(TitleOfNextBox(&form, app->Title()), p.application);
    form.hide();
  }
}

}  // namespace
