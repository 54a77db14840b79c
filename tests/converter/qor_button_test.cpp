/*
 * Tests the sprite button and the image widget. A sprite of four flat-coloured cells is loaded, so
 * the colour of a single shown pixel tells which cell is drawn. The fixture drives hover by
 * sending enter and leave events straight to the widget. Most fade tests step the fade themselves
 * with FadeTick and record FadeLevel before each tick; one lets the button's own timer run. The
 * blend helpers are checked on their own against floor division of level times difference by 256.
 */
#include "qor_button.h"
#include "qor_image.h"

#include <QElapsedTimer>
#include <QCursor>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "test_app.h"
#include "ui/ui_exceptions.h"

namespace {

// A sprite of four flat cells, each of its own colour, so a drawn cell tells its index.
const QColor kCells[4] = {QColor(0, 0, 0), QColor(250, 128, 8), QColor(40, 40, 200), QColor(90, 90, 90)};

// Cells lie side by side: cell i covers x from i·cellWidth, so Sprite(45, 19) is 180×19.
QImage Sprite(int cellWidth, int cellHeight) {
  QImage img(cellWidth * 4, cellHeight, QImage::Format_RGB32);
  QPainter p(&img);
  for (int i = 0; i < 4; ++i) p.fillRect(QRect(i * cellWidth, 0, cellWidth, cellHeight), kCells[i]);
  return img;
}

// Sending the event directly makes a crossing without moving the real pointer.
void Enter(QWidget* w) {
  QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
  QApplication::sendEvent(w, &e);
}
void Leave(QWidget* w) {
  QEvent e(QEvent::Leave);
  QApplication::sendEvent(w, &e);
}

class QorButton : public ::testing::Test, WithTestApp {
protected:
  QorButton() {
    // The pointer stays away from the button, so that only the test's own crossings count.
    QCursor::setPos(0, 0);
    parent_.setGeometry(400, 300, 200, 100);
    // The button is a child of parent_ and is deleted with it.
    button_ = new TQorButton(&parent_);
    // A 45×19 sprite makes the button exactly one cell in size, which the release cases rely on.
    button_->SetPicture(Sprite(45, 19));
    button_->move(60, 40);
    button_->OnClick = [this](QObject*) { ++clicks_; };
    parent_.show();
    QApplication::processEvents();
  }
  // Ticks until the fade stops, recording the level each blend was drawn at.
  std::vector<int> RunFade() {
    std::vector<int> levels;
    // The guard caps the loop at 100 ticks should the timer never stop.
    for (int guard = 0; guard < 100 && button_->FadeTimer().Enabled(); ++guard) {
      // The level is taken before the tick, so a fade from 0 yields 0, 10, …, 250 and then stops
      // at 255.
      levels.push_back(button_->FadeLevel());
      button_->FadeTick();
    }
    return levels;
  }
  static std::vector<int> Levels(int from, int step, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(from + i * step);
    return v;
  }
  // The cells are flat, so the pixel at (0, 0) stands for the whole drawn cell.
  QColor ShownColour() const { return button_->ShownImage().pixelColor(0, 0); }

  QWidget parent_;
  TQorButton* button_;
  int clicks_ = 0;
};

}  // namespace

// An arithmetic shift floors, so negatives round down: 255·255 = 65025 gives 254, −65025 gives
// −255, and 10·−200 = −2000 gives −8 rather than −7.
TEST(BlendTable, EntriesAreTheProductShiftedRightByEight) {
  const struct {
    int level, difference, entry;
  } cases[] = {{0, 255, 0}, {255, 255, 254}, {255, -255, -255}, {128, 1, 0}, {128, -1, -1}, {10, -200, -8}, {250, 100, 97}};
  for (const auto& c : cases) EXPECT_EQ(TQorButton::BlendTable(c.level, c.difference), c.entry) << c.level << " " << c.difference;
}

TEST(BlendFrames, MovesEachByteByTheFlooredShareOfItsDistance) {
  TestApp();
  for (int level : {0, 10, 120, 128, 250, 255}) {
    // With the 256×256 images, row n holds every normal value and column h every hover value, so
    // each byte pair is checked once; only channels 0 and 1 are compared.
    QImage normal(256, 256, QImage::Format_BGR888), hover(256, 256, QImage::Format_BGR888);
    for (int n = 0; n < 256; ++n)
      for (int h = 0; h < 256; ++h) {
        uchar* pn = normal.scanLine(n) + h * 3;
        uchar* ph = hover.scanLine(n) + h * 3;
        pn[0] = pn[1] = pn[2] = static_cast<uchar>(n);
        ph[0] = static_cast<uchar>(h);
        ph[1] = static_cast<uchar>(255 - h);
        ph[2] = static_cast<uchar>(h);
      }
    TQorButton::BlendFrames(normal, hover, level);
    auto expected = [&](int n, int h) {
      int d = h - n;
      // Floor division for negatives: level 10, d = −200 gives −((2000 + 255) / 256) = −8.
      int floorShare = (level * d) >= 0 ? (level * d) / 256 : -((-(level * d) + 255) / 256);
      return n + floorShare;
    };
    for (int n = 0; n < 256; ++n)
      for (int h = 0; h < 256; ++h) {
        const uchar* p = normal.constScanLine(n) + h * 3;
        ASSERT_EQ(p[0], expected(n, h)) << level << " " << n << " " << h;
        ASSERT_EQ(p[1], expected(n, 255 - h)) << level << " " << n << " " << h;
      }
  }
}

TEST_F(QorButton, AssigningAPictureSizesTheButtonToOneCellAndTurnsTheFadeOn) {
  TQorButton b;
  // A new button is 105×105 with the fade off, and an empty picture changes neither.
  EXPECT_EQ(b.size(), QSize(105, 105));
  EXPECT_FALSE(b.Ani());
  b.SetPicture(TPicture());
  EXPECT_EQ(b.size(), QSize(105, 105));
  EXPECT_FALSE(b.Ani());
  b.SetPicture(Sprite(45, 19));
  EXPECT_EQ(b.size(), QSize(45, 19));
  EXPECT_TRUE(b.Ani());
  // A stored picture goes in without side effects.
  TQorButton loaded;
  // LoadPicture neither resizes the button nor turns the fade on.
  loaded.LoadPicture(TPicture::FromBitmap(Sprite(34, 31)));
  EXPECT_EQ(loaded.size(), QSize(105, 105));
  EXPECT_FALSE(loaded.Ani());
}

TEST_F(QorButton, AFullFadeInTakes26TicksAndEndsOnTheHoverCell) {
  Enter(button_);
  EXPECT_TRUE(button_->FadingIn());
  EXPECT_TRUE(button_->FadeTimer().Enabled());
  // 26 ticks: 25 steps of 10 reach 250, and the last is capped at 255.
  EXPECT_EQ(RunFade(), Levels(0, 10, 26));
  EXPECT_EQ(button_->FadeLevel(), 255);
  EXPECT_EQ(button_->ShownCell(), 1);
  EXPECT_FALSE(button_->FadingIn());

  Leave(button_);
  // The fade-out mirrors the fade-in: 255 down to 5 in steps of 10, then 0.
  EXPECT_EQ(RunFade(), Levels(255, -10, 26));
  EXPECT_EQ(button_->FadeLevel(), 0);
  EXPECT_EQ(button_->ShownCell(), 0);
}

TEST_F(QorButton, ABlendStepShowsTheMixOfTheTwoCells) {
  Enter(button_);
  // Thirteen ticks record levels 0 to 120, so the last blend is drawn at 120.
  for (int i = 0; i < 13; ++i) button_->FadeTick();  // the last one blends at 120
  EXPECT_EQ(button_->ShownCell(), TQorButton::kBlendShown);
  // red 0 → 250 at 120/256: 117; green 0 → 128: 60; blue 0 → 8: 3
  EXPECT_EQ(ShownColour(), QColor(117, 60, 3));
}

TEST_F(QorButton, AFadeTurnedAroundGoesBackFromWhereItStood) {
  Enter(button_);
  for (int i = 0; i < 12; ++i) button_->FadeTick();
  ASSERT_EQ(button_->FadeLevel(), 120);
  Leave(button_);
  EXPECT_TRUE(button_->FadingOut());
  EXPECT_FALSE(button_->FadingIn());
  // Reversing keeps the reached level: 120 down to 0 is 13 recorded levels.
  EXPECT_EQ(RunFade(), Levels(120, -10, 13));
  EXPECT_EQ(button_->ShownCell(), 0);
}

TEST_F(QorButton, APressEndsAFadeAndTheLeaveAfterItFadesOutFrom255) {
  Enter(button_);
  for (int i = 0; i < 5; ++i) button_->FadeTick();
  // The press cuts the fade short at level 5, jumps to 255 and shows the pressed cell 2, so the
  // leave runs a full 26-tick fade-out.
  QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(button_->FadeTimer().Enabled());
  EXPECT_FALSE(button_->FadingIn());
  EXPECT_EQ(button_->FadeLevel(), 255);
  EXPECT_EQ(button_->ShownCell(), 2);
  EXPECT_EQ(ShownColour(), kCells[2]);
  Leave(button_);
  EXPECT_EQ(RunFade(), Levels(255, -10, 26));
}

TEST_F(QorButton, AReleaseShowsTheHoverCellAndClicksOnlyOverTheButton) {
  const struct {
    QPoint at;
    int clicks;
  } cases[] = {{QPoint(5, 5), 1}, {QPoint(100, 50), 0}, {QPoint(-3, 5), 0}};
  for (const auto& c : cases) {
    clicks_ = 0;
    QTest::mousePress(button_, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button_, Qt::LeftButton, {}, c.at);
    EXPECT_EQ(button_->ShownCell(), 1) << c.at.x();
    EXPECT_EQ(button_->FadeLevel(), 255);
    EXPECT_EQ(clicks_, c.clicks) << c.at.x();
  }
}

TEST_F(QorButton, TheRightButtonNeitherPressesNorClicks) {
  int downs = 0;
  button_->OnMouseDown = [&](QObject*, ui::TMouseButton b, ui::TShiftState, int, int) {
    EXPECT_EQ(b, ui::TMouseButton::mbRight);
    ++downs;
  };
  // The right button still raises OnMouseDown, but shows no pressed cell and no click.
  QTest::mousePress(button_, Qt::RightButton, {}, QPoint(5, 5));
  QTest::mouseRelease(button_, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(clicks_, 0);
  EXPECT_NE(button_->ShownCell(), 2);
}

TEST_F(QorButton, WithoutTheFadeTheCellsSwitchAtOnce) {
  // With the fade off, crossings switch cells directly and the timer stays stopped.
  button_->SetAni(false);
  Enter(button_);
  EXPECT_EQ(button_->ShownCell(), 1);
  EXPECT_FALSE(button_->FadeTimer().Enabled());
  Leave(button_);
  EXPECT_EQ(button_->ShownCell(), 0);
  EXPECT_FALSE(button_->FadeTimer().Enabled());
}

TEST_F(QorButton, ADisabledButtonPaintsItsDisabledCellAndIgnoresThePointer) {
  int enters = 0;
  button_->OnMouseEnter = [&](QObject*) { ++enters; };
  button_->setEnabled(false);
  button_->repaint();
  EXPECT_EQ(button_->ShownCell(), 3);
  Enter(button_);
  Leave(button_);
  EXPECT_FALSE(button_->FadeTimer().Enabled());
  EXPECT_EQ(button_->ShownCell(), 3);
  // Only the button's own reaction is suppressed while disabled; the handler still runs.
  EXPECT_EQ(enters, 1);  // the event is still raised
  // Enabled again, a repaint shows the normal cell whatever was drawn before.
  button_->setEnabled(true);
  Enter(button_);
  button_->SetAni(false);
  Enter(button_);
  ASSERT_EQ(button_->ShownCell(), 1);
  button_->repaint();
  // The repaint draws cell 0 even though cell 1 was last shown.
  EXPECT_EQ(button_->ShownCell(), 0);
}

TEST_F(QorButton, EnterAndLeaveEventsFollowTheButtonsOwnHandling) {
  std::vector<std::string> order;
  button_->OnMouseEnter = [&](QObject* s) {
    EXPECT_EQ(s, button_);
    order.push_back(button_->FadingIn() ? "enter after fade-in began" : "enter");
  };
  button_->OnMouseLeave = [&](QObject*) { order.push_back(button_->FadingOut() ? "leave after fade-out began" : "leave"); };
  Enter(button_);
  Leave(button_);
  // The strings show that each handler runs after the button has already started its own fade.
  EXPECT_EQ(order, (std::vector<std::string>{"enter after fade-in began", "leave after fade-out began"}));
}

TEST_F(QorButton, AnEmptyPictureDrawsNothing) {
  TQorButton empty(&parent_);
  empty.resize(30, 20);
  empty.show();
  Enter(&empty);
  // Thirty ticks exceed a full fade, yet with no picture nothing is ever drawn.
  for (int i = 0; i < 30; ++i) empty.FadeTick();
  EXPECT_TRUE(empty.ShownImage().isNull());
  empty.SetAni(false);
  Enter(&empty);
  QTest::mousePress(&empty, Qt::LeftButton, {}, QPoint(2, 2));
  QTest::mouseRelease(&empty, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(empty.ShownImage().isNull());
}

TEST_F(QorButton, PictureCanvasMakesABlankBitmapOrRefusesAPictureThatIsNoBitmap) {
  TQorButton b;
  b.resize(20, 20);
  // With no picture, a blank bitmap is made at the button's 20×20 size, and the size stays the
  // same.
  QImage& canvas = b.PictureCanvas();
  EXPECT_EQ(canvas.size(), QSize(20, 20));
  EXPECT_TRUE(b.Picture().HasBitmap());
  EXPECT_EQ(b.size(), QSize(20, 20));

  TQorButton jpeg;
  TPicture other;
  other.SetGraphic(Sprite(5, 5));
  // A graphic set with SetGraphic is not a bitmap, so PictureCanvas throws EInvalidOperation.
  jpeg.LoadPicture(other);
  try {
    jpeg.PictureCanvas();
    FAIL() << "no failure";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Can only modify an image if it contains a bitmap");
  }
}

TEST_F(QorButton, TheFadeRunsOnItsOwnTimer) {
  Enter(button_);
  QElapsedTimer clock;
  clock.start();
  while (button_->FadeTimer().Enabled() && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  EXPECT_FALSE(button_->FadeTimer().Enabled());
  EXPECT_EQ(button_->ShownCell(), 1);
}

TEST(QorImage, RaisesEnterAndLeaveOncePerCrossingAndNeedsNoHandler) {
  TestApp();
  TQorImage image;
  Enter(&image);  // no handler: nothing happens
  int enters = 0, leaves = 0;
  image.OnMouseEnter = [&](QObject* s) {
    EXPECT_EQ(s, &image);
    ++enters;
  };
  image.OnMouseLeave = [&](QObject*) { ++leaves; };
  // Enter, leave, enter gives two enters and one leave, one per crossing.
  Enter(&image);
  Leave(&image);
  Enter(&image);
  EXPECT_EQ(enters, 2);
  EXPECT_EQ(leaves, 1);
}
