// The timeline (track, markers dragged through the mouse hook, Start and End, the six time fields)
// and the output options (presets, coupled size fields, rate, TV wall, Run) of the main window.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "converter_fixture.h"
#include "frame_grid.h"
#include "run_form.h"
#include "time_text.h"
#include "video/av_probe.h"

using namespace video_test;
namespace fs = std::filesystem;

namespace {

fs::path TenNineClip() {
  // 272 frames and a sound track 10.9 s long: the file's duration is 10.9 s, the picture's 10.88 s.
  return MakeClip("tennine", "mov",
                  "-f lavfi -i testsrc2=size=320x240:rate=25:duration=10.88 -f lavfi -i sine=duration=10.9:sample_rate=8000 "
                  "-c:v libx264 -g 25 -pix_fmt yuv420p -c:a pcm_s16le");
}

class Timeline : public ::testing::Test, public ConverterWindow {
protected:
  void SetUp() override {
    form->Show();
    Open(TenNineClip());
    ASSERT_EQ(session.Video.PositionState.FrameCount, 250);
  }
  QString StartFields() const {
    return form->SH_EDIT->Text() + ":" + form->SM_EDIT->Text() + ":" + form->SS_EDIT->Text();
  }
  QString EndFields() const {
    return form->EH_EDIT->Text() + ":" + form->EM_EDIT->Text() + ":" + form->ES_EDIT->Text();
  }
  // A left-button drag of a marker by screen pixels, one mouse event per step, then the release.
  void Drag(QWidget* marker, std::initializer_list<int> steps) {
    QPoint global = marker->mapToGlobal(QPoint(5, 9));
    QTest::mousePress(marker, Qt::LeftButton, {}, marker->mapFromGlobal(global));
    for (int dx : steps) {
      global.rx() += dx;
      QTest::mouseMove(marker, marker->mapFromGlobal(global));
    }
    QTest::mouseRelease(marker, Qt::LeftButton, {}, marker->mapFromGlobal(global));
  }
  void ExpectBarBetweenMarkers() {
    EXPECT_EQ(form->work_image->x(), form->Panel1->x() + 11);
    EXPECT_EQ(form->work_image->width(), form->Panel2->x() - form->Panel1->x());
  }
};

TEST(FrameGrid, ConvertsBetweenTimesFramesAndTrackPixels) {
  EXPECT_EQ(MarkerLeftOfFrame(100, 414), 324);   // step 0.5
  EXPECT_EQ(MarkerLeftOfFrame(0, 250), 274);
  EXPECT_EQ(MarkerLeftOfFrame(250, 250), 481);
  EXPECT_EQ(FrameOfOffset(107, 250), 129);
  EXPECT_EQ(FrameOfOffset(10, 0), 0);             // no frames: no division
  EXPECT_EQ(TimeOfFrame(129, 25), 5160000);
  EXPECT_EQ(TimeOfFrame(5, 0), 0);
  EXPECT_EQ(FrameOfTime(1240000, 25), 31);
  EXPECT_EQ(FrameOfTime(20000, 25), 0);           // 0.5 rounds to the even 0
  EXPECT_EQ(FrameOfTime(60000, 25), 2);           // 1.5 rounds to the even 2
}

TEST(TimeText, FormatsLengthsFieldsAndRatios) {
  EXPECT_EQ(LengthTimeText(10900000), "00:00:10:900");
  EXPECT_EQ(LengthTimeText(3723004000), "01:02:03:004");
  EXPECT_EQ(LengthTimeText((24LL * 3600 + 5) * 1000000), "00:00:05:000");  // wraps at 24 hours
  EXPECT_EQ(LengthTimeText(-1500000), "00:00:01:500");
  EXPECT_EQ(LengthTimeText(2500), "00:00:00:002");                          // 2.5 ms to even
  EXPECT_EQ(FieldTimeText(5160000), "00:00:05");
  EXPECT_EQ(FieldTimeText(59999600), "00:01:00");
  EXPECT_EQ(RatioText(4.0 / 3.0), "1.33");
  EXPECT_EQ(RatioText(16.0 / 9.0), "1.78");
  EXPECT_EQ(RatioText(2.0), "2");
  EXPECT_EQ(RatioText(0.5), ".5");
  EXPECT_EQ(RatioText(1.1), "1.1");
}

TEST_F(Timeline, TheTrackFillsOneColumnPerReachedPixelAndNeverPastItsEnd) {
  const QImage fill = form->Image2->Picture().Image();
  const QImage groove = form->Image1->Picture().Image();
  ASSERT_NE(fill.pixelColor(0, 7), groove.pixelColor(100, 7));
  const struct {
    std::int64_t frame;
    int lastFilled;  // 6 + Round(frame × 207 / 250), at most the track's last column
  } cases[] = {{0, 6}, {100, 89}, {250, 213}, {1000000000, 218}, {-5, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame);
    session.Video.PositionState.CurrentFrame = c.frame;
    form->PaintBox1Paint(form->PaintBox1);
    const QImage track = form->PaintBox1->Canvas();
    for (int x = 0; x < 219; ++x) {
      const bool filled = x >= 6 && x <= c.lastFilled;
      EXPECT_EQ(track.pixelColor(x, 7), filled ? fill.pixelColor(0, 7) : groove.pixelColor(x, 7)) << "column " << x;
    }
  }
}

TEST_F(Timeline, AClickOnTheTrackSeeksAndShowsThePositionInTheStartFields) {
  form->PaintBox1MouseDown(form->PaintBox1, ui::TMouseButton::mbLeft, {}, 5, 7);  // left of the track
  EXPECT_EQ(form->Probe->CurrentFramePts, 0);
  QTest::mouseClick(form->PaintBox1, Qt::LeftButton, {}, QPoint(89, 7));          // frame Round(83 / 0.828) = 100
  EXPECT_EQ(session.Video.PositionState.CurrentFrame, 100);
  EXPECT_EQ(form->Probe->CurrentFramePts, 4040000);
  EXPECT_EQ(StartFields(), "00:00:04");
  EXPECT_EQ(session.Video.RangeStart, 0);
  EXPECT_EQ(form->Panel1->x(), 274);
}

TEST_F(Timeline, DraggedMarkersFollowTheMouseOnceEachStepAndStopAtTheirLimits) {
  // The end marker 100 pixels to the left: frame Round(107 / 0.828) = 129, 5.16 s.
  Drag(form->Panel2, {-40, -60});
  EXPECT_EQ(form->Panel2->x(), 381);
  ExpectBarBetweenMarkers();
  EXPECT_EQ(session.Video.RangeEnd, 5160000);
  EXPECT_EQ(session.Video.PositionState.CurrentPos, 5160000);
  EXPECT_EQ(EndFields(), "00:00:05");
  EXPECT_EQ(form->work_info->Caption(), "00:00:05:160");
  EXPECT_EQ(form->Probe->CurrentFramePts, 5200000);
  EXPECT_FALSE(session.Drag.Dragging);
  EXPECT_FALSE(session.Flags.UpdatingEdits);

  // The start marker stops one pixel before the end marker and does not catch up on the way back.
  Drag(form->Panel1, {300, -10});
  EXPECT_EQ(form->Panel1->x(), 370);
  ExpectBarBetweenMarkers();
  EXPECT_EQ(session.Video.RangeStart, 4640000);  // frame Round(96 / 0.828) = 116

  // The end marker stops at the track's end.
  Drag(form->Panel2, {500});
  EXPECT_EQ(form->Panel2->x(), 481);
  EXPECT_EQ(session.Video.RangeEnd, 10000000);

  // At the track's start the time is kept 1 µs inside the video.
  Drag(form->Panel1, {-400});
  EXPECT_EQ(form->Panel1->x(), 274);
  EXPECT_EQ(session.Video.RangeStart, 1);
  EXPECT_EQ(StartFields(), "00:00:00");
}

TEST_F(Timeline, ADropThatWouldPutTheEndBeforeTheStartPutsTheMarkerBack) {
  Drag(form->Panel1, {96});  // 4.64 s
  ASSERT_EQ(session.Video.RangeStart, 4640000);
  session.Video.RangeStart = 4700000;  // off the frame grid, as a field or a button can set it
  Drag(form->Panel2, {-300});    // stops at 371: frame 117, 4.68 s, before the start
  EXPECT_EQ(form->Panel2->x(), 481);
  ExpectBarBetweenMarkers();
  EXPECT_EQ(session.Video.RangeEnd, 10900000);
  EXPECT_EQ(EndFields(), "00:00:10");
}

TEST(TimelineWithoutVideo, AReleaseEndsTheDragAndNothingMoves) {
  ConverterWindow w;
  w.form->Show();
  QTest::mousePress(w.form->Panel1, Qt::LeftButton, {}, QPoint(5, 9));
  EXPECT_TRUE(w.session.Drag.Dragging);
  QTest::mouseMove(w.form->Panel1, QPoint(50, 9));
  EXPECT_EQ(w.form->Panel1->x(), 274);
  QTest::mouseRelease(w.form->Panel1, Qt::LeftButton, {}, QPoint(50, 9));
  EXPECT_FALSE(w.session.Drag.Dragging);
  // The buttons, the fields and the track do nothing without a video.
  w.form->SpeedButton1Click(nullptr);
  w.form->SS_EDIT->SetText(QStringLiteral("05"));
  w.form->PaintBox1MouseDown(nullptr, ui::TMouseButton::mbLeft, {}, 100, 7);
  EXPECT_EQ(w.session.Video.RangeStart, 0);
  EXPECT_EQ(w.session.Video.RangeEnd, 0);
}

TEST_F(Timeline, StartAndEndTakeThePositionOfTheFrameOnScreen) {
  ASSERT_TRUE(form->SeekVideoTo(2000000));  // shows 2.04 s
  form->SpeedButton1Click(form->SpeedButton1);
  EXPECT_EQ(session.Video.RangeStart, 2040000);
  EXPECT_EQ(form->Panel1->x(), 316);          // frame 51
  EXPECT_EQ(StartFields(), "00:00:00");      // Start writes no fields
  ASSERT_TRUE(form->SeekVideoTo(6000000));
  form->SpeedButton2Click(form->SpeedButton2);
  EXPECT_EQ(session.Video.RangeEnd, 6040000);
  EXPECT_EQ(form->Panel2->x(), 399);          // frame 151
  EXPECT_EQ(EndFields(), "00:00:06");
  EXPECT_EQ(form->work_info->Caption(), "00:00:04:000");
  ExpectBarBetweenMarkers();
  // End at or before the start changes nothing but the position.
  ASSERT_TRUE(form->SeekVideoTo(1000000));
  form->SpeedButton2Click(form->SpeedButton2);
  EXPECT_EQ(session.Video.RangeEnd, 6040000);
  EXPECT_EQ(session.Video.PositionState.CurrentPos, 1040000);
}

TEST_F(Timeline, TheTimeFieldsSetTheRangeWithinItsRules) {
  const struct {
    TEdit* TForm1::*field;
    const char* text;
    std::int64_t rangeStart, rangeEnd;
    const char* fieldAfter;
    int panel1, panel2;
  } steps[] = {
      {&TForm1::SS_EDIT, "4", 0, 10900000, "4", 274, 481},             // one character: nothing yet
      {&TForm1::SS_EDIT, "04", 4000000, 10900000, "04", 357, 481},     // frame 100
      {&TForm1::ES_EDIT, "03", 4000000, 10900000, "03", 357, 481},     // end before start: refused
      {&TForm1::ES_EDIT, "08", 4000000, 8000000, "08", 357, 440},      // frame 200
      {&TForm1::ES_EDIT, "99", 4000000, 8000000, "00", 357, 440},      // past the video: reset, then refused
      {&TForm1::SM_EDIT, "99", 4000000, 8000000, "00", 357, 440},      // 99 minutes: reset, 4 s again
      {&TForm1::SS_EDIT, "09", 4000000, 8000000, "09", 357, 440},      // start after end: refused
      {&TForm1::EH_EDIT, "01", 4000000, 8000000, "00", 357, 440},      // an hour: reset
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string((form.get()->*s.field)->objectName().toStdString()) + " " + s.text);
    (form.get()->*s.field)->SetText(QString::fromLatin1(s.text));
    EXPECT_EQ(session.Video.RangeStart, s.rangeStart);
    EXPECT_EQ(session.Video.RangeEnd, s.rangeEnd);
    EXPECT_EQ((form.get()->*s.field)->Text(), s.fieldAfter);
    EXPECT_EQ(form->Panel1->x(), s.panel1);
    EXPECT_EQ(form->Panel2->x(), s.panel2);
    ExpectBarBetweenMarkers();
  }
  EXPECT_EQ(form->work_info->Caption(), "00:00:04:000");
  // Only digits can be typed.
  form->SS_EDIT->setFocus();
  form->SS_EDIT->selectAll();
  QTest::keyClicks(form->SS_EDIT, "-a");
  EXPECT_EQ(form->SS_EDIT->Text(), "09");
  EXPECT_EQ(session.Video.RangeStart, 4000000);
}

TEST(TimelineFields, AStreamWithoutADurationIsBoundedByTheFilesDuration) {
  ConverterWindow w;
  // Matroska stores no duration for the video stream itself.
  w.Open(MakeClip("nostreamlength", "mkv", "-f lavfi -i testsrc2=size=64x48:rate=25:duration=4 -c:v libx264 -pix_fmt yuv420p"));
  ASSERT_EQ(w.session.Video.PositionState.FrameCount, 100);
  ASSERT_EQ(w.form->Probe->QueryVideoInfo().StreamDuration, -1);
  w.form->SS_EDIT->SetText(QStringLiteral("02"));
  EXPECT_EQ(w.session.Video.RangeStart, 2000000);
  EXPECT_EQ(w.form->SS_EDIT->Text(), "02");
  w.form->SS_EDIT->SetText(QStringLiteral("05"));  // past the file's 4 s: reset, and 0 is taken
  EXPECT_EQ(w.form->SS_EDIT->Text(), "00");
  EXPECT_EQ(w.session.Video.RangeStart, 0);
}

TEST_F(Timeline, TheTotalsCountTheOutputFramesOfTheSelection) {
  form->ES_EDIT->SetText(QStringLiteral("09"));
  form->ES_EDIT->SetText(QStringLiteral("10"));
  form->IPS->SetValue(25);
  EXPECT_EQ(form->total_info->Caption(), "Total:250 Frames.");
  form->RefreshSelectionTotals();
  EXPECT_EQ(form->total_info->Caption(), "Total:250 Frames.");
  EXPECT_EQ(form->work_info->Caption(), "00:00:10:000");
  EXPECT_DOUBLE_EQ(session.Video.SelectionSeconds, 10.0);
  form->IPS->SetValue(0.5);
  EXPECT_EQ(form->total_info->Caption(), "Total:5 Frames.");
}

// --- the output options ---------------------------------------------------------------------------

class Options : public ::testing::Test, public ConverterWindow {};

TEST_F(Options, PresetsSetTheSizeWithoutCouplingAndTakeTheirProportion) {
  form->ComboBox2->SetItemIndex(0);
  form->ComboBox2Change(form->ComboBox2);  // before any video: 0 × 0, the caption stays
  EXPECT_EQ(form->pic_width->Value(), 0);
  EXPECT_EQ(form->pic_height->Value(), 0);
  EXPECT_EQ(form->CheckBox5->Caption(), "Constrain Proportion");
  EXPECT_EQ(session.Video.OutputAspect, 0.0);

  const struct {
    int item, width, height;
    const char* ratio;
  } presets[] = {{2, 160, 120, "1.33"}, {6, 720, 480, "1.5"}, {11, 1280, 720, "1.78"}, {13, 1828, 1332, "1.37"},
                 {17, 3656, 2664, "1.37"}};
  for (const auto& p : presets) {
    SCOPED_TRACE(p.item);
    form->ComboBox2->SetItemIndex(p.item);
    form->ComboBox2Change(form->ComboBox2);
    EXPECT_EQ(form->pic_width->Value(), p.width);
    EXPECT_EQ(form->pic_height->Value(), p.height);
    EXPECT_EQ(form->CheckBox5->Caption(), QStringLiteral("  Constrain Proportion  %1 : 1").arg(p.ratio));
    EXPECT_TRUE(session.Video.KeepAspect);
  }
  form->ComboBox2->SetItemIndex(1);  // "Custom" keeps the size
  form->ComboBox2Change(form->ComboBox2);
  EXPECT_EQ(form->pic_width->Value(), 3656);
}

TEST_F(Options, TypingAWidthCouplesTheHeightAndLeavesTheTypedValue) {
  form->show();
  form->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  form->ComboBox2->SetItemIndex(11);  // 1280 × 720
  form->ComboBox2Change(form->ComboBox2);
  form->pic_width->setFocus();
  form->pic_width->selectAll();
  // Typed as real keys arrive: at the application's focus widget.
  QTest::keyClicks(QApplication::focusWidget(), "1000");
  EXPECT_EQ(form->pic_width->Value(), 1000);
  EXPECT_EQ(form->pic_height->Value(), 562);   // Round(562.5), halves to even
  EXPECT_EQ(form->ComboBox2->ItemIndex(), 1);  // any key: "Custom"
  // Any key in either field, also one that edits nothing but the value or changes nothing.
  for (TSpinEdit* field : {form->pic_width, form->pic_height}) {
    for (Qt::Key key : {Qt::Key_Backspace, Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_5}) {
      SCOPED_TRACE(testing::Message() << field->objectName().toStdString() << " key " << key);
      form->ComboBox2->SetItemIndex(0);
      field->setFocus();
      QTest::keyClick(QApplication::focusWidget(), key);
      EXPECT_EQ(form->ComboBox2->ItemIndex(), 1);
    }
  }

  // Written from code the partner follows, and the written field keeps its value.
  session.Video.OutputAspect = 2.35;
  form->pic_width->SetText(QStringLiteral("100"));
  EXPECT_EQ(form->pic_height->Value(), 43);
  EXPECT_EQ(form->pic_width->Value(), 100);
  form->pic_height->SetText(QStringLiteral("10"));
  EXPECT_EQ(form->pic_width->Value(), 24);     // Round(23.5)

  // Unchecked, the two change independently.
  form->CheckBox5->SetChecked(false);
  EXPECT_EQ(form->CheckBox5->Caption(), "  Constrain Proportion");
  form->pic_width->SetText(QStringLiteral("300"));
  EXPECT_EQ(form->pic_height->Value(), 10);
  form->CheckBox5->SetChecked(true);
  EXPECT_EQ(form->CheckBox5->Caption(), "  Constrain Proportion  30 : 1");
}

TEST_F(Options, RateAndTvWallValues) {
  form->IPS->SetValue(2.5);
  EXPECT_EQ(form->total_info->Caption(), "Total:0 Frames.");
  EXPECT_TRUE(form->RadioButton1->Checked());
  for (TSpinEdit* TForm1::*field : {&TForm1::row_info, &TForm1::col_info, &TForm1::space_info}) {
    form->RadioButton1->SetChecked(true);
    (form.get()->*field)->SetValue((form.get()->*field)->Value() + 1);
    EXPECT_TRUE(form->RadioButton2->Checked());
    EXPECT_FALSE(form->RadioButton1->Checked());
  }
}

TEST_F(Options, RunSeeksToTheStartAndOpensTheSettingsDialog) {
  TRUN_FORM settings(session);
  int shown = 0;
  settings.OnShow = [&] {
    ++shown;
    QTimer::singleShot(0, [&] { settings.SetModalResult(mrCancel); });
  };
  session.Windows.RUN_FORM = &settings;
  form->RUN_BUTTONClick(form->RUN_BUTTON);  // no video
  EXPECT_EQ(shown, 0);

  Open(TenNineClip());
  form->SS_EDIT->SetText(QStringLiteral("03"));
  ASSERT_TRUE(form->SeekVideoTo(7000000));
  form->IPS->SetValue(0);
  form->RUN_BUTTONClick(form->RUN_BUTTON);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(form->Probe->CurrentFramePts, 7040000);

  form->IPS->SetValue(0.5);
  form->RUN_BUTTONClick(form->RUN_BUTTON);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(form->Probe->CurrentFramePts, 3040000);
  EXPECT_EQ(session.Video.PositionState.CurrentFrame, 75);
  EXPECT_EQ(form->SS_EDIT->Text(), "03");
  session.Windows.RUN_FORM = nullptr;

  // Without the dialog Run stops after the seek.
  ASSERT_TRUE(form->SeekVideoTo(7000000));
  form->RUN_BUTTONClick(form->RUN_BUTTON);
  EXPECT_EQ(form->Probe->CurrentFramePts, 3040000);
}

}  // namespace
