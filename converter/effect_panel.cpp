/*
 * Builds the borderless effect panel: twelve effect buttons tagged 0 to 11 and a close button over
 * a background picture. The panel slides out from, and back behind, the main window's right edge
 * by shifting itself and its rounded window region step by step while pumping messages, and
 * sliding_ blocks any second slide meanwhile. An effect click shows the chosen effect in the main
 * window, slides the panel shut, repaints the preview and closes the panel. While PanelDocked is
 * set, moving either window moves the other; TUndocked lowers the flag during that move so the two
 * move handlers do not chase each other.
 */
#include "effect_panel.h"

#include <QThread>

#include "form_pictures.h"
#include "main_form.h"
#include "session_state.h"
#include "ui/pump.h"
#include "ui/window_region.h"

namespace {

// Names by tag; QorButton4 is left out because it is the close button.
const char* const kButtonNames[12] = {"QorButton1", "QorButton2",  "QorButton3",  "QorButton5",
                                      "QorButton6", "QorButton7",  "QorButton8",  "QorButton9",
                                      "QorButton10", "QorButton11", "QorButton12", "QorButton13"};

// Raises and lowers the docking flag around a move of the other window, so that its own move
// handling does not move the first one back.
class TUndocked {
public:
  explicit TUndocked(bool& docked) : docked_(docked) { docked_ = false; }
  ~TUndocked() { docked_ = true; }
  TUndocked(const TUndocked&) = delete;
  TUndocked& operator=(const TUndocked&) = delete;

private:
  bool& docked_;
};

}  // namespace

TForm3::TForm3(TConverterSession& session) : Session(session) {
  setObjectName(QStringLiteral("Form3"));
  SetBorderless();
  SetCaption(QStringLiteral("Form3"));
  SetClientSize(202, 529);
  setStyleSheet(FormStyleSheet());

  Image1 = new TImage(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, 202, 529);
  Image1->Picture().Assign(FormPicture(QStringLiteral("effect_panel.png")));
  // Pressing anywhere on the background picture drags the panel.
  Image1->OnMouseDown = [this](QObject* s, ui::TMouseButton b, ui::TShiftState sh, int x, int y) {
    Image1MouseDown(s, b, sh, x, y);
  };

  for (int tag = 0; tag < 12; ++tag) {
    auto* b = new TQorButton(this);
    b->setObjectName(QString::fromLatin1(kButtonNames[tag]));
    // Buttons stack 40 pixels apart from y 28, so tag 11 ends at 28 + 440 + 40 = 508, inside the
    // 529-pixel height.
    b->setGeometry(4, 28 + 40 * tag, 192, 40);
    b->LoadPicture(FormPicture(QStringLiteral("effect_button_%1.png").arg(tag, 2, 10, QLatin1Char('0'))));
    b->SetAni(true);
    // The click handler reads this tag to pick the effect; it matches the index in EffectButtons.
    b->setProperty("Tag", tag);
    b->OnClick = [this](QObject* s) { QorButton1Click(s); };
    EffectButtons[static_cast<std::size_t>(tag)] = b;
  }
  QorButton4 = new TQorButton(this);
  QorButton4->setObjectName(QStringLiteral("QorButton4"));
  QorButton4->setGeometry(144, 0, 45, 19);
  QorButton4->LoadPicture(FormPicture(QStringLiteral("close_button.png")));
  QorButton4->SetAni(true);
  QorButton4->OnClick = [this](QObject* s) { QorButton4Click(s); };

  OnShow = [this] { FormShow(); };
  OnClose = [this] { FormClose(); };
  OnMove = [this] { PanelMoved(); };
  FormCreate();
}

void TForm3::FormCreate() {
  ShowRegion(ui::RoundRectRegion(0, 0, Width(), Height(), 9, 9));
  // The panel starts undocked; only a finished slide docks it.
  Session.Flags.PanelDocked = false;
}

// Showing applies the region of the slide's first step, k equal to the width.
void TForm3::FormShow() { SetSlideRegion(Width()); }

void TForm3::FormClose() {
  if (Session.Windows.Form1) Session.Windows.Form1->QorButton1->setEnabled(true);
}

void TForm3::Image1MouseDown(QObject*, ui::TMouseButton, ui::TShiftState, int, int) { DragMove(); }

void TForm3::ShowRegion(const QRegion& region) {
  // A window region with nothing in it hides the whole window; Qt reads an empty mask as "no
  // mask", so the empty step is shown as a fully transparent window instead.
  if (region.isEmpty()) {
    setWindowOpacity(0.0);
    SetWindowRgn(QRegion());
  } else {
    SetWindowRgn(region);
    setWindowOpacity(1.0);
  }
}

void TForm3::SetSlideRegion(int k) { ShowRegion(ui::RoundRectRegion(k, 0, Width(), Height(), 9, 9)); }

void TForm3::SlideOpen() {
  TForm1* main = Session.Windows.Form1;
  if (!main || sliding_) return;
  sliding_ = true;
  Session.Flags.PanelDocked = false;
  int k = Width();
  SetTop(main->Top());
  // The window's left edge is the main window's right edge minus k and the region starts k pixels
  // in, so the visible part stays anchored at that edge while each step reveals kSlideStep more
  // pixels.
  while (k > 0) {
    SetLeft(main->Left() + main->Width() - k);
    SetSlideRegion(k);
    repaint();
    if (OnSlideStep) OnSlideStep(k, Left());
    ui::PumpOnce();
    QThread::msleep(kSlidePauseMs);
    k = std::max(0, k - kSlideStep);
  }
  // Docking is raised only after the slide, so the moves made during it never drag the main
  // window.
  Session.Flags.PanelDocked = true;
  sliding_ = false;
}

void TForm3::SlideShut() {
  TForm1* main = Session.Windows.Form1;
  if (!main || sliding_) return;
  sliding_ = true;
  Session.Flags.PanelDocked = false;
  int k = 0;
  SetTop(main->Top());
  // The reverse of SlideOpen: k grows towards the width, hiding the panel behind the main window's
  // right edge.
  while (k < Width()) {
    SetSlideRegion(k);
    SetLeft(main->Left() + main->Width() - k);
    repaint();
    if (OnSlideStep) OnSlideStep(k, Left());
    ui::PumpOnce();
    QThread::msleep(kSlidePauseMs);
    k = std::min(Width(), k + kSlideStep);
  }
  Session.Flags.PanelDocked = true;
  sliding_ = false;
}

int TForm3::TagOf(QObject* sender) const {
  if (!sender) return -1;
  QVariant tag = sender->property("Tag");
  // A null sender or one without a Tag gives -1, which the click handler rejects.
  return tag.isValid() ? tag.toInt() : -1;
}

void TForm3::QorButton1Click(QObject* sender) {
  // A click that arrives while a slide pumps messages would start a second slide over the first.
  if (sliding_) return;
  int tag = TagOf(sender);
  TForm1* main = Session.Windows.Form1;
  // Tags outside the effect table and a missing main window are ignored.
  if (tag < 0 || tag >= kFrameEffectCount || !main) return;
  main->ShowChosenEffect(FrameEffectOfTag(tag));
  SlideShut();
  main->PaintPreview();
  Close();
}

void TForm3::QorButton4Click(QObject*) {
  if (sliding_) return;
  SlideShut();
  Close();
}

void TForm3::PanelMoved() {
  TForm1* main = Session.Windows.Form1;
  if (!Session.Flags.PanelDocked || !main) return;
  TUndocked guard(Session.Flags.PanelDocked);
  // Keeps the main window's right edge kDockOverlap pixels past the panel's left edge.
  main->move(Left() - main->Width() + kDockOverlap, Top());
}

void TForm3::MainMoved() {
  TForm1* main = Session.Windows.Form1;
  if (!Session.Flags.PanelDocked || !main) return;
  TUndocked guard(Session.Flags.PanelDocked);
  // The inverse placement: the panel's left edge sits kDockOverlap pixels inside the main window's
  // right edge.
  move(main->Left() + main->Width() - kDockOverlap, main->Top());
}
