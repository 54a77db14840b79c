// The effect panel beside the main window, the about box and the capture's overwrite question,
// pictured into <build>/screens/ (see screens_support.h).
#include <QTimer>
#include <gtest/gtest.h>

#include "about_form.h"
#include "effect_panel.h"
#include "main_form.h"
#include "message_dialog.h"
#include "message_form.h"
#include "screens_support.h"
#include "session_state.h"
#include "test_app.h"

using namespace screens;

TEST(Screens, EffectPanelAboutBoxAndCaptureQuestion) {
  TestApp();
  TConverterSession session;
  TForm1 main(session);
  TForm3 panel(session);
  Tabout_form about(session);
  Tsure_Form dialog(session, *main.main_button3);
  // The windows are registered in the session so that their handlers can reach one another; the
  // pointers are cleared at the end because the session would otherwise keep pointing at these
  // locals after they are destroyed.
  session.Windows.Form1 = &main;
  session.Windows.Form3 = &panel;
  session.Windows.sure_Form = &dialog;

  main.move(40, 40);
  main.Show();
  main.QorButton1Click(main.QorButton1);
  Settle();
  Write(panel, QStringLiteral("effect_panel"));
  // Both windows as one picture: the panel joined to the main window's right edge.
  {
    // The width is two pixels less than both windows side by side, which fits a panel drawn two
    // pixels inside the main window's right edge at its offset below.
    QImage both(main.width() + panel.width() - 2, main.height(), QImage::Format_ARGB32);
    both.fill(Qt::transparent);
    QPainter p(&both);
    p.drawImage(0, 0, Picture(main));
    p.drawImage(panel.x() - main.x(), panel.y() - main.y(), Picture(panel));
    p.end();
    ASSERT_TRUE(both.save(ScreensDir().filePath(QStringLiteral("main_with_effect_panel.png"))));
  }
  // Choosing effect button 8 acts on the main window, which is pictured afterwards.
  panel.QorButton1Click(panel.EffectButtons[8]);
  Settle();
  Write(main, QStringLiteral("main_window_effect_chosen"));

  // ShowModal runs its own loop, so the zero-delay timer fires while the box is up;
  // QorButton2Click then ends the showing, and ShowModal could not return without it.
  QTimer::singleShot(0, [&] {
    Settle();
    Write(about, QStringLiteral("about_box"));
    about.QorButton2Click(nullptr);
  });
  about.ShowModal();

  // The same pattern as the about box: the question is pictured from inside its loop and answered
  // with its second button.
  QTimer::singleShot(0, [&] {
    Settle();
    Write(dialog, QStringLiteral("capture_overwrite_question"));
    dialog.QorButton2Click(nullptr);
  });
  AskMessageDialog(dialog, main, TMessageMode::OkCancel,
                   QStringLiteral("frame_0001.png\ralready exist,overwrite currently file?"));
  main.Hide();
  session.Windows.sure_Form = nullptr;
  session.Windows.Form3 = nullptr;
  session.Windows.Form1 = nullptr;
}
