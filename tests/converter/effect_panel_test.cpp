/*
 * Tests the effect panel that slides out beside the main window: how it is built, its eleven-step
 * slide out and back, how the docked pair moves together, and what choosing an effect does to the
 * main window. The fixture joins a main window and a panel through one session, shows the main
 * window, and can fill the probe with a decoded frame. Each test drives the windows through their
 * click handlers. It then reads geometry, window region, opacity and session flags, and records
 * each slide step through OnSlideStep.
 */
#include "effect_panel.h"

#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <vector>

#include "gdi/bitmap.h"
#include "gdi/canvas.h"
#include "imaging/frame_effects.h"
#include "main_form.h"
#include "session_state.h"
#include "test_app.h"
#include "ui/bitmap_bridge.h"
#include "ui/window_region.h"
#include "video/av_probe.h"

namespace {

class EffectPanel : public ::testing::Test, WithTestApp {
protected:
  // Both windows are entered in the session so that each can reach the other; the main window
  // stands at 100, 80 before any slide is measured from it.
  EffectPanel() {
    session_.Windows.Form1 = &main_;
    session_.Windows.Form3 = &panel_;
    main_.move(100, 80);
    main_.Show();
  }
  // The session's window entries are cleared after hiding, so no hide reaches a window through an
  // entry that outlives the test.
  ~EffectPanel() override {
    panel_.Hide();
    main_.Hide();
    session_.Windows.Form3 = nullptr;
    session_.Windows.Form1 = nullptr;
  }
  // One slide step as passed to OnSlideStep: the visible width k and the panel's left edge.
  struct Step {
    int k, left;
    bool operator==(const Step&) const = default;
  };
  std::vector<Step> Record() {
    std::vector<Step> steps;
    panel_.OnSlideStep = [&steps](int k, int left) { steps.push_back({k, left}); };
    return steps;
  }
  // The main window's right edge, from which every slide place is measured.
  int MainRight() const { return main_.Left() + main_.Width(); }
  // A decoded frame as the probe leaves it: a gradient with a block that effects change visibly.
  void GiveTheProbeAFrame() {
    TBitmap& frame = main_.Probe->LastDecodedFrame();
    frame.SetPixelFormat(pf24bit);
    frame.SetSize(64, 48);
    for (int y = 0; y < 48; ++y) {
      auto* row = static_cast<std::uint8_t*>(frame.ScanLine(y));
      for (int x = 0; x < 64; ++x) {
        row[3 * x] = static_cast<std::uint8_t>(x * 4);
        row[3 * x + 1] = static_cast<std::uint8_t>(y * 5);
        // The third byte is 220 in columns 21 to 39 and 40 elsewhere: the block the effects
        // visibly change.
        row[3 * x + 2] = static_cast<std::uint8_t>((x > 20 && x < 40) ? 220 : 40);
      }
    }
    // Without this flag a choice changes only the name and icon and leaves the preview as it was
    // (see WithoutAFrameChoosingChangesOnlyTheNameAndIcon).
    main_.Probe->FrameDecoded = true;
    main_.Shown.Picture.Assign(&frame);  // on screen, as every frame the window decodes
  }

  TConverterSession session_;
  TForm1 main_{session_};
  TForm3 panel_{session_};
};

}  // namespace

TEST_F(EffectPanel, IsMadeHiddenWithItsFullRegionAndItsButtonsInTagOrder) {
  EXPECT_FALSE(panel_.Visible());
  EXPECT_EQ(panel_.size(), QSize(202, 529));
  // Built hidden, its region is the whole 202 x 529 window with corners rounded by 9.
  EXPECT_EQ(panel_.WindowRgn(), ui::RoundRectRegion(0, 0, 202, 529, 9, 9));
  EXPECT_FALSE(session_.Flags.PanelDocked);
  const char* names[] = {"QorButton1", "QorButton2", "QorButton3", "QorButton5", "QorButton6", "QorButton7",
                         "QorButton8", "QorButton9", "QorButton10", "QorButton11", "QorButton12", "QorButton13"};
  for (int tag = 0; tag < 12; ++tag) {
    TQorButton* b = panel_.EffectButtons[tag];
    EXPECT_EQ(b->objectName(), QString::fromLatin1(names[tag]));
    // Buttons stack 40 pixels apart below a 28-pixel top: tag 3 is at 4, 148. QorButton4 is left
    // out of the list, as it is the close button checked below.
    EXPECT_EQ(b->geometry(), QRect(4, 28 + 40 * tag, 192, 40)) << tag;
    EXPECT_EQ(b->property("Tag").toInt(), tag);
  }
  EXPECT_EQ(panel_.QorButton4->geometry(), QRect(144, 0, 45, 19));
}

TEST_F(EffectPanel, OpensInElevenStepsToTheDockedPlaceAndShutsInEleven) {
  std::vector<Step> steps;
  panel_.OnSlideStep = [&steps](int k, int left) { steps.push_back({k, left}); };
  main_.QorButton1Click(main_.QorButton1);
  EXPECT_FALSE(main_.QorButton1->isEnabled());
  ASSERT_EQ(steps.size(), 11u);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Opening, k runs 202, 182, ..., 2: eleven steps of 20, each placing the panel at MainRight()
    // - k; it ends two columns over the main window.
    int k = 202 - 20 * static_cast<int>(i);
    EXPECT_EQ(steps[i], (Step{k, MainRight() - k})) << i;
  }
  EXPECT_TRUE(panel_.Visible());
  EXPECT_EQ(panel_.pos(), QPoint(MainRight() - 2, main_.Top()));
  // Docked, the region starts at x = 2, so the two columns overlapping the main window are cut
  // away.
  EXPECT_EQ(panel_.WindowRgn(), ui::RoundRectRegion(2, 0, 202, 529, 9, 9));
  EXPECT_TRUE(session_.Flags.PanelDocked);

  steps.clear();
  panel_.QorButton4Click(panel_.QorButton4);
  ASSERT_EQ(steps.size(), 11u);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Shutting runs k from 0 to 200, ending with a region from x = 200 that leaves only the two
    // overlapped columns before the panel hides.
    int k = 20 * static_cast<int>(i);
    EXPECT_EQ(steps[i], (Step{k, MainRight() - k})) << i;
  }
  EXPECT_EQ(panel_.WindowRgn(), ui::RoundRectRegion(200, 0, 202, 529, 9, 9));
  EXPECT_FALSE(panel_.Visible());
  EXPECT_TRUE(main_.QorButton1->isEnabled());
  EXPECT_TRUE(session_.Flags.PanelDocked);  // stays raised while hidden
}

TEST_F(EffectPanel, TheFirstStepOfTheSlideShowsNothing) {
  bool invisibleAtFirst = false;
  panel_.OnSlideStep = [&](int k, int) {
    // The step with k = 202 is the first one; the panel must still be fully transparent there.
    if (k == 202) invisibleAtFirst = panel_.windowOpacity() == 0.0;
  };
  main_.QorButton1Click(main_.QorButton1);
  EXPECT_TRUE(invisibleAtFirst);
  EXPECT_EQ(panel_.windowOpacity(), 1.0);
}

TEST_F(EffectPanel, WhileDockedEachWindowDragsTheOtherAlong) {
  main_.QorButton1Click(main_.QorButton1);
  main_.move(300, 200);
  QApplication::processEvents();
  // 790 is the main window's width: docked, the panel's left is the main window's left + 790 - 2.
  EXPECT_EQ(panel_.pos(), QPoint(300 + 790 - 2, 200));
  EXPECT_EQ(main_.pos(), QPoint(300, 200));

  panel_.move(700, 150);
  QApplication::processEvents();
  // Moving the panel moves the main window to panel left - 790 + 2 at the same top.
  EXPECT_EQ(main_.pos(), QPoint(700 - 790 + 2, 150));
  EXPECT_EQ(panel_.pos(), QPoint(700, 150));
  EXPECT_TRUE(session_.Flags.PanelDocked);
}

TEST_F(EffectPanel, TheMainWindowStaysWhereItIsWhileThePanelSlides) {
  QPoint before = main_.pos();
  main_.QorButton1Click(main_.QorButton1);
  EXPECT_EQ(main_.pos(), before);
}

TEST_F(EffectPanel, AWindowManagersLateWordOnTheSlidesPlacesLeavesTheMainWindowWhereItIs) {
  // A window manager confirms a move when it gets to it, often once the slide has ended and the
  // windows are joined again.
  auto confirm = [](TForm& form) {
    // Old and new place are the same: a confirmation of where the window already is, not a new
    // move.
    QMoveEvent event(form.pos(), form.pos());
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify, not sendEvent: sendEvent would mark the event as the program's own.
    QCoreApplication::instance()->notify(&form, &event);
  };
  QPoint before = main_.pos();
  main_.QorButton1Click(main_.QorButton1);
  confirm(panel_);
  EXPECT_EQ(main_.pos(), before);
  // Choosing an effect starts the slide back while the flag still says docked.
  panel_.QorButton1Click(panel_.EffectButtons[3]);
  ASSERT_TRUE(session_.Flags.PanelDocked);
  confirm(panel_);  // the last step of the slide back, 200 pixels in
  QApplication::processEvents();
  EXPECT_EQ(main_.pos(), before);
}

TEST_F(EffectPanel, ChoosingAnEffectNamesItShowsItsIconAndRedrawsThePreviewWithIt) {
  GiveTheProbeAFrame();
  for (int tag : {5, 0, 4}) {
    main_.QorButton1Click(main_.QorButton1);
    panel_.QorButton1Click(panel_.EffectButtons[tag]);
    std::string name(EffectNames[tag]);
    EXPECT_EQ(main_.Label11->Caption().toStdString(), name);
    EXPECT_EQ(main_.ChosenEffect(), FrameEffectOfTag(tag));
    // The icon is the image list's bitmap with the same index as the button's tag.
    EXPECT_EQ(main_.effects_Image->Picture().Image(), main_.ImageList1.GetBitmap(tag)) << name;
    EXPECT_FALSE(panel_.Visible());
    EXPECT_TRUE(main_.QorButton1->isEnabled());

    // The preview is what the effect's own drawing makes of the frame.
    TBitmap expectedFrame;
    expectedFrame.Assign(&main_.Probe->LastDecodedFrame());
    // The expected preview is drawn onto a surface the size of the display, from a copy of the
    // probe's frame.
    TBitmap surface(main_.display->width(), main_.display->height());
    TCanvas canvas(&surface);
    DrawFrameWithEffect(canvas, expectedFrame, EffectOf(name));
    EXPECT_EQ(main_.display->Picture().Image(), BitmapToImage(surface)) << name;
  }
  // The caption names the effect exactly: another spelling is no effect.
  main_.Label11->SetCaption(QStringLiteral("blur"));
  EXPECT_EQ(main_.ChosenEffect(), TFrameEffect::None);
}

TEST_F(EffectPanel, WithoutAFrameChoosingChangesOnlyTheNameAndIcon) {
  QImage before = main_.display->Picture().Image();
  main_.QorButton1Click(main_.QorButton1);
  panel_.QorButton1Click(panel_.EffectButtons[2]);
  // Tag 2 is GrayScale; with no decoded frame the display's image stays the same.
  EXPECT_EQ(main_.Label11->Caption(), QStringLiteral("GrayScale"));
  EXPECT_EQ(main_.display->Picture().Image(), before);
}

TEST_F(EffectPanel, AClickDuringASlideStartsNoSecondSlide) {
  main_.QorButton1Click(main_.QorButton1);
  int steps = 0, nestedChoices = 0;
  panel_.OnSlideStep = [&](int, int) {
    ++steps;
    if (steps == 3) {
      // Another effect button and the close button, clicked while the first choice slides back.
      panel_.QorButton1Click(panel_.EffectButtons[9]);
      panel_.QorButton4Click(panel_.QorButton4);
      ++nestedChoices;
    }
  };
  panel_.QorButton1Click(panel_.EffectButtons[6]);
  EXPECT_EQ(nestedChoices, 1);
  // Only the first slide's eleven steps ran, and its choice, Sharpen, is the one kept.
  EXPECT_EQ(steps, 11);
  EXPECT_EQ(main_.Label11->Caption(), QStringLiteral("Sharpen"));
  EXPECT_FALSE(panel_.Visible());
}
