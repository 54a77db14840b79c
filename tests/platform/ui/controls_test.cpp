/*
 * Tests the control wrappers built on Qt: which changes made from code run OnChange or OnClick and
 * which stay quiet, how spin edits clamp and read text, how typed keys reach the key hooks, how
 * labels break lines, how the cross-fade blends two areas into a kept buffer, and how picture
 * bitmaps are laid out. Each test first calls TestApp, so an application object exists before any
 * widget is made. One template checks the quiet-change rules for both the whole-number and the
 * fractional spin edit.
 */
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "test_app.h"
#include "ui/buttons.h"
#include "ui/combo_box.h"
#include "ui/cross_fade.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/picture.h"
#include "ui/spin_edit.h"
#include "ui/ui_exceptions.h"

TEST(SpinEdit, AValueFromCodeIsClampedAndRunsTheHandlerOnceEvenWhenUnchanged) {
  TestApp();
  TSpinEdit spin;
  spin.SetRange(0, 10000);
  int changes = 0;
  spin.OnChange = [&](QObject*) { ++changes; };
  // Setting the value it already holds still counts: a value set from code runs the handler
  // whether or not it differs.
  spin.SetValue(640);
  EXPECT_EQ(changes, 1);
  spin.SetValue(640);
  EXPECT_EQ(changes, 2);
  // 20000 lies above the range and is clamped to 10000, and -5 is clamped to 0; both calls run the
  // handler, bringing the count to 4.
  spin.SetValue(20000);
  EXPECT_EQ(spin.Value(), 10000);
  spin.SetValue(-5);
  EXPECT_EQ(spin.Value(), 0);
  EXPECT_EQ(changes, 4);
}

TEST(SpinEdit, TextFromCodeRunsTheHandlerOnlyForANewNumber) {
  TestApp();
  TSpinEdit spin;
  spin.SetRange(0, 10000);
  spin.SetValue(43);
  // The handler is attached only after 43 is set, so that first value is not counted.
  int changes = 0;
  spin.OnChange = [&](QObject*) { ++changes; };
  const struct {
    const char* text;
    int value;
    int changes;
  } steps[] = {{"43", 43, 0}, {"101", 101, 1}, {"abc", 101, 1}, {"", 101, 1}, {" 7 ", 7, 2}, {"99999", 10000, 3}};
  for (const auto& s : steps) {
    spin.SetText(s.text);
    EXPECT_EQ(spin.Value(), s.value) << s.text;
    EXPECT_EQ(changes, s.changes) << s.text;
  }
  EXPECT_EQ(spin.Text(), "10000");
}

TEST(SpinEdit, TheUsersArrowsRunTheHandler) {
  TestApp();
  TSpinEdit spin;
  spin.SetRange(1, 10);
  spin.SetValue(5);
  int changes = 0;
  spin.OnChange = [&](QObject*) { ++changes; };
  // stepUp is the arrow a user clicks, which counts as a change.
  spin.stepUp();
  EXPECT_EQ(spin.Value(), 6);
  EXPECT_EQ(changes, 1);
}

TEST(FloatSpinEdit, ShowsTheShortestTextAndClamps) {
  TestApp();
  TFloatSpinEdit spin;
  spin.SetRange(0, 30);
  spin.SetIncrement(0.5);
  int changes = 0;
  spin.OnChange = [&](QObject*) { ++changes; };
  spin.SetValue(1);
  // A whole value shows without a fraction.
  EXPECT_EQ(spin.Text(), "1");
  spin.SetValue(0.5);
  EXPECT_EQ(spin.Text(), "0.5");
  spin.SetValue(31);
  EXPECT_EQ(spin.Value(), 30);
  // Three values set from code, the clamped one included.
  EXPECT_EQ(changes, 3);
}

// Both number types share one implementation: what holds for the whole numbers holds for the
// fractional ones.
template <class Spin>
void ExpectQuietRangeAndTextChanges() {
  Spin spin;
  spin.SetRange(0, 100);
  spin.SetValue(80);
  int changes = 0, emitted = 0;
  spin.OnChange = [&](QObject*) { ++changes; };
  // emitted counts Qt's own signal apart from the handler, to tell which path a change took.
  QObject::connect(&spin, &Spin::valueChanged, [&] { ++emitted; });
  // A narrower range clamps the value without a change of the user's.
  spin.SetRange(0, 50);
  EXPECT_EQ(spin.Value(), 50);
  // Text equal to the clamped value and text that is no number both leave the count at 0.
  spin.SetText("50");
  spin.SetText("x");
  EXPECT_EQ(changes, 0);
  spin.SetText("20");
  EXPECT_EQ(spin.Value(), 20);
  EXPECT_EQ(changes, 1);
  // Values set from code pass nobody's valueChanged either: the handler is their one report.
  EXPECT_EQ(emitted, 0);
  // Stepping goes through the spin box's own stepping, so both the handler and valueChanged report
  // it once.
  spin.stepUp();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(emitted, 1);
}

// Typed keys reach the focused spin box itself, which hands them to its editor directly: the key
// hooks must see them there, as real input arrives.
TEST(SpinEdit, KeysSentToTheFocusWidgetRunTheKeyHooks) {
  TestApp();
  QWidget window;
  // Owned by window, which deletes it.
  auto* spin = new TSpinEdit(&window);
  spin->SetRange(0, 10000);
  spin->SetValue(640);
  std::vector<ui::TKey> downs;
  QString pressed;
  spin->OnKeyDown = [&](QObject* sender, ui::TKey& key, ui::TShiftState) {
    EXPECT_EQ(sender, spin);
    downs.push_back(key);
  };
  spin->OnKeyPress = [&](QObject*, QChar& key) {
    pressed += key;
    if (key == QLatin1Char('9')) key = QChar(0);  // dropped
  };
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  spin->setFocus();
  spin->selectAll();
  // Keys go to whatever holds the focus, which is where real input would arrive.
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);

  // From 640 selected, 5 replaces the selection, 9 is dropped by the press hook, Backspace removes
  // the 5, 7 is typed and Up steps 7 to 8.
  QTest::keyClick(focus, Qt::Key_5);
  QTest::keyClick(focus, Qt::Key_9);
  QTest::keyClick(focus, Qt::Key_Backspace);
  QTest::keyClick(focus, Qt::Key_7);
  QTest::keyClick(focus, Qt::Key_Up);
  EXPECT_EQ(downs, (std::vector<ui::TKey>{'5', '9', ui::VK_BACK, '7', ui::VK_UP}));
  // Backspace reaches the press hook as the character \b; the up arrow has no character, so it
  // shows only among the key-downs.
  EXPECT_EQ(pressed, QStringLiteral("59\b7"));
  // The dropped key never reached the text; the others did, and the arrow stepped the value.
  EXPECT_EQ(spin->Value(), 8);
}

TEST(SpinEdit, RangeAndTextFromCodeStayQuietUnlessTheNumberChanges) {
  TestApp();
  ExpectQuietRangeAndTextChanges<TSpinEdit>();
  ExpectQuietRangeAndTextChanges<TFloatSpinEdit>();
}

TEST(CrossFade, RefusesBitmapsOfAnotherFormat) {
  TestApp();
  QImage bgr(4, 4, kBitmapFormat), rgb32(4, 4, QImage::Format_RGB32);
  // Either frame in the other format throws.
  EXPECT_THROW(TCrossFade::BlendFrames(rgb32, bgr, 128), EInvalidOperation);
  EXPECT_THROW(TCrossFade::BlendFrames(bgr, rgb32, 128), EInvalidOperation);
  EXPECT_NO_THROW(TCrossFade::BlendFrames(bgr, bgr.copy(), 128));
}

TEST(CrossFade, AStepBlendsTheTwoAreasOfAnySpriteFormatIntoOneKeptBuffer) {
  TestApp();
  // Two cells of 3 x 2 in a 32-bit sprite; the second area reaches one column past the sprite.
  QImage sprite(6, 2, QImage::Format_ARGB32);
  sprite.fill(QColor(200, 100, 0));
  for (int y = 0; y < 2; ++y)
    for (int x = 3; x < 6; ++x) sprite.setPixelColor(x, y, QColor(0, 100, 200));
  TCrossFade fade;
  // The second area starts at column 4 and is 3 wide, so its last column, 6, lies past the 6-wide
  // sprite.
  const QImage& first = fade.Step(sprite, QRect(0, 0, 3, 2), QRect(4, 0, 3, 2), 128);
  ASSERT_EQ(first.format(), kBitmapFormat);
  ASSERT_EQ(first.size(), QSize(3, 2));
  // Halfway from (200, 100, 0) to (0, 100, 200), and to black past the sprite's edge.
  EXPECT_EQ(first.pixelColor(0, 0), QColor(100, 100, 100));
  // Pixel (2, 1) blends the sprite's (200, 100, 0) with a column past the sprite's edge, which
  // counts as black.
  EXPECT_EQ(first.pixelColor(2, 1), QColor(100, 50, 0));
  // The buffer's address, to show that later steps of the same size write the same memory.
  const uchar* bits = first.constBits();

  // The next steps of the same size write the same buffer.
  for (int level = 0; level <= 255; level += 10) fade.Step(sprite, QRect(0, 0, 3, 2), QRect(4, 0, 3, 2), level);
  const QImage& later = fade.Step(sprite, QRect(0, 0, 3, 2), QRect(4, 0, 3, 2), 255);
  EXPECT_EQ(later.constBits(), bits);
  // At level 255 the pixel comes from the second area's (0, 100, 200), with blue expected as 199.
  EXPECT_EQ(later.pixelColor(0, 0), QColor(0, 100, 199));

  // A changed sprite is taken again.
  sprite.fill(QColor(10, 10, 10));
  // Level 0 shows the first area alone, so the refilled colour shows that the sprite was read
  // again.
  EXPECT_EQ(fade.Step(sprite, QRect(0, 0, 3, 2), QRect(4, 0, 3, 2), 0).pixelColor(0, 0), QColor(10, 10, 10));
  // Areas of zero width give a null image.
  EXPECT_TRUE(fade.Step(sprite, QRect(0, 0, 0, 2), QRect(4, 0, 0, 2), 0).isNull());
}

TEST(ComboBox, SelectingFromCodeDoesNotRunTheChangeHandler) {
  TestApp();
  TComboBox combo;
  combo.SetItems({"Smooth", "Sharpen", "Sawtooth"});
  int changes = 0;
  combo.OnChange = [&](QObject*) { ++changes; };
  // Unlike the spin edit, a selection made from code runs no handler.
  combo.SetItemIndex(2);
  EXPECT_EQ(combo.ItemIndex(), 2);
  EXPECT_EQ(combo.Text(), "Sawtooth");
  EXPECT_EQ(changes, 0);
}

TEST(CheckBox, CheckingFromCodeRunsTheClickHandlerWhenTheStateChanges) {
  TestApp();
  TCheckBox box;
  int clicks = 0;
  box.OnClick = [&](QObject*) { ++clicks; };
  box.SetChecked(true);
  // The second true is no change of state, so only the first true and the false count.
  box.SetChecked(true);
  box.SetChecked(false);
  EXPECT_EQ(clicks, 2);
}

TEST(RadioButton, OnlyTheButtonThatBecomesCheckedReports) {
  TestApp();
  QWidget parent;
  TRadioButton a(&parent), b(&parent);
  int clicksA = 0, clicksB = 0;
  a.OnClick = [&](QObject*) { ++clicksA; };
  b.OnClick = [&](QObject*) { ++clicksB; };
  a.SetChecked(true);
  // Checking b unchecks a, since both share one parent, yet a's handler does not run for that:
  // each handler counts only its own check.
  b.SetChecked(true);
  EXPECT_FALSE(a.Checked());
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(clicksB, 1);
}

TEST(Edit, TextFromCodeRunsTheChangeHandlerWhenItDiffers) {
  TestApp();
  TEdit edit;
  edit.SetText("00");
  int changes = 0;
  edit.OnChange = [&](QObject*) { ++changes; };
  // The same "00" as before is not counted; only "12" is.
  edit.SetText("00");
  edit.SetText("12");
  EXPECT_EQ(changes, 1);
}

TEST(Label, KeepsTheCaptionAsSetAndBreaksLinesAtCarriageReturns) {
  TestApp();
  TLabel label;
  QString caption = QStringLiteral("   first\rsecond\r\nthird <b>x</b>");
  label.SetCaption(caption);
  EXPECT_EQ(label.Caption(), caption);
  // Bare \r and \r\n both become \n, and the markup stays literal because the label shows plain
  // text.
  EXPECT_EQ(label.text(), QStringLiteral("   first\nsecond\nthird <b>x</b>"));
  EXPECT_EQ(label.textFormat(), Qt::PlainText);
  int oneLine = [] {
    TLabel l;
    l.SetCaption("first");
    return l.height();
  }();
  // Three lines must be nearly three single-line heights tall, with a slack of 2 pixels.
  EXPECT_GE(label.height(), 3 * oneLine - 2);
}

TEST(Label, AWrapWidthBreaksOnlyTheLinesTooWideForItBetweenWordsOrInsideOne) {
  TestApp();
  // 120 v's with no blank among them, so this line can only be broken inside a word.
  const QString longPath = QStringLiteral("/home/user/") + QString(120, QLatin1Char('v')) + QStringLiteral("/clip.gif");
  const struct {
    QString caption;
    bool broken;
  } cases[] = {
      {QStringLiteral("   short line\rsecond"), false},
      {QStringLiteral("clip.gif: Cannot create file \"/home/user/Videos/clip.gif\". Permission denied"), true},
      {longPath, true},
      {QStringLiteral("  ") + longPath + QStringLiteral(" and words\rend"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption.toStdString());
    TLabel label;
    label.SetWrapWidth(180);
    label.SetCaption(c.caption);
    EXPECT_EQ(label.Caption(), c.caption);
    const QFontMetrics metrics(label.font());
    const QStringList lines = label.text().split(QLatin1Char('\n'));
    for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), 180) << line.toStdString();
    EXPECT_LE(label.width(), 180);
    // Nothing is lost but the blanks where a line broke, and the leading ones stay.
    QString joined = lines.join(QString());
    joined.remove(QLatin1Char(' '));
    QString expected = TLabel::DisplayText(c.caption);
    expected.remove(QLatin1Char(' ')).remove(QLatin1Char('\n'));
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(label.text().startsWith(QLatin1Char(' ')), c.caption.startsWith(QLatin1Char(' ')));
    // broken is true exactly when wrapping changed the text beyond what DisplayText does with
    // carriage returns.
    EXPECT_EQ(label.text() != TLabel::DisplayText(c.caption), c.broken);
    // At least one font height per line, with a slack of 2 pixels.
    EXPECT_GE(label.height(), lines.size() * metrics.height() - 2);
  }
  // Without a wrap width nothing is broken.
  TLabel plain;
  plain.SetCaption(longPath);
  EXPECT_EQ(plain.text(), longPath);
}

TEST(Picture, BitmapsAreBlueGreenRedRowsAndCopyRectReadsBlackOutsideTheSource) {
  TestApp();
  QImage src(4, 2, QImage::Format_RGB32);
  src.fill(QColor(10, 20, 30));
  TPicture p = TPicture::FromBitmap(src);
  ASSERT_TRUE(p.HasBitmap());
  EXPECT_EQ(p.Image().format(), kBitmapFormat);
  const uchar* row = p.Image().constScanLine(0);
  EXPECT_EQ(row[0], 30);  // blue first
  EXPECT_EQ(row[2], 10);
  QImage dest = NewBitmap(4, 2);
  dest.fill(Qt::white);
  // The source area starts at column 2 of a 4-wide image, so destination columns 0 and 1 get
  // source columns 2 and 3, and columns 2 and 3 lie outside the source and read black.
  CopyRect(dest, QRect(0, 0, 4, 2), p.Image(), QRect(2, 0, 4, 2));
  EXPECT_EQ(dest.pixelColor(0, 0), QColor(10, 20, 30));
  EXPECT_EQ(dest.pixelColor(1, 1), QColor(10, 20, 30));
  EXPECT_EQ(dest.pixelColor(2, 0), QColor(Qt::black));
  EXPECT_EQ(dest.pixelColor(3, 1), QColor(Qt::black));
}

// The keys and buttons held during an event reach every handler told of them as one and the same
// shift state: the form's key preview, the edit, the spin edit and a picture's mouse-down.
TEST(ShiftState, EveryHandlerIsToldTheSameHeldKeysAndButtons) {
  TestApp();
  TForm form;
  form.SetClientSize(200, 100);
  form.SetKeyPreview(true);
  // Children of form, which deletes them.
  auto* edit = new TEdit(&form);
  auto* spin = new TSpinEdit(&form);
  spin->move(0, 30);
  auto* image = new TImage(&form);
  image->setGeometry(0, 60, 20, 20);
  // The modifier keys themselves come as key presses of their own before the key: not looked at.
  std::vector<std::pair<std::string, ui::TShiftState>> told;
  form.OnKeyDown = [&](ui::TKey& key, ui::TShiftState s) {
    // Only 'B' is recorded, so the modifier keys' own presses are not counted.
    if (key == 'B') told.emplace_back("form", s);
  };
  edit->OnKeyDown = [&](QObject*, ui::TKey& key, ui::TShiftState s) {
    if (key == 'B') told.emplace_back("edit", s);
  };
  spin->OnKeyDown = [&](QObject*, ui::TKey& key, ui::TShiftState s) {
    if (key == 'B') told.emplace_back("spin edit", s);
  };
  image->OnMouseDown = [&](QObject*, ui::TMouseButton, ui::TShiftState s, int, int) { told.emplace_back("picture", s); };
  form.Show();
  const struct {
    Qt::KeyboardModifiers held;
    bool shift, ctrl, alt;
  } cases[] = {
      {Qt::NoModifier, false, false, false},
      {Qt::ShiftModifier, true, false, false},
      {Qt::ControlModifier, false, true, false},
      {Qt::AltModifier | Qt::ShiftModifier, true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.held));
    told.clear();
    QTest::keyClick(edit, Qt::Key_B, c.held);
    QTest::keyClick(spin, Qt::Key_B, c.held);
    // The right button is pressed, so only the picture's state should show Right; the key events
    // carry no button.
    QTest::mousePress(image, Qt::RightButton, c.held, QPoint(5, 5));
    QTest::mouseRelease(image, Qt::RightButton, c.held, QPoint(5, 5));
    ASSERT_EQ(told.size(), 5u);  // the form sees both keys first
    for (const auto& [who, s] : told) {
      EXPECT_EQ(s.Shift, c.shift) << who;
      EXPECT_EQ(s.Ctrl, c.ctrl) << who;
      EXPECT_EQ(s.Alt, c.alt) << who;
      EXPECT_EQ(s.Right, who == "picture") << who;
      EXPECT_FALSE(s.Left || s.Middle) << who;
    }
  }
}
