/*
 * Builds the about box in code: a full-size background picture that drags the window, a
 * transparent version label, an underlined link label, and a close button with the fade on. The
 * constructor places every control at fixed coordinates and wires each control's event to the
 * matching member handler. It ends with FormCreate, which clips the window to the standard region.
 */
#include "about_form.h"

#include <QMouseEvent>

#include "form_pictures.h"
#include "maker_links.h"
#include "os/shell_open.h"
#include "session_state.h"
#include "ui/cursors.h"
#include "ui/fonts.h"
#include "ui/window_region.h"

namespace {

// A label whose clicks reach a handler: TLabel itself has no click event.
class TLinkLabel : public TLabel {
public:
  using TLabel::TLabel;
  // Called with the label as sender after a left press and a left release, both inside the label.
  TNotify OnClick;

protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Only a left press arms the click; any other press clears an arming left over from before.
    armed_ = event->button() == Qt::LeftButton;
    TLabel::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    bool inside = rect().contains(event->position().toPoint());
    // The release position is in the label's own coordinates, so rect() tells whether the pointer
    // is still over it; releasing outside cancels the click.
    if (armed_ && event->button() == Qt::LeftButton && inside && OnClick) OnClick(this);
    // Cleared on every release, so each click needs a fresh press.
    armed_ = false;
    TLabel::mouseReleaseEvent(event);
  }

private:
  bool armed_ = false;
};

}  // namespace

Tabout_form::Tabout_form(TConverterSession& session) : Session(session) {
  setObjectName(QStringLiteral("about_form"));
  SetBorderless();
  SetCaption(QStringLiteral("About"));
  SetClientSize(400, 234);
  setFont(ui::DefaultFormFont());
  setStyleSheet(FormStyleSheet());
  move(kDesignedLeft, kDesignedTop);

  Image1 = new TImage(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(0, 0, 400, 234);
  Image1->Picture().Assign(FormPicture(QStringLiteral("about_background.png")));
  Image1->OnMouseDown = [this](QObject* s, ui::TMouseButton b, ui::TShiftState sh, int x, int y) {
    Image1MouseDown(s, b, sh, x, y);
  };

  Label6 = new TLabel(this);
  Label6->setObjectName(QStringLiteral("Label6"));
  Label6->setFont(ui::SansFont(13, true));
  Label6->SetTransparent(true);
  Label6->move(345, 81);
  Label6->SetCaption(QStringLiteral("3.4"));

  auto* link = new TLinkLabel(this);
  // Label2 keeps the plain TLabel type, while hooking up OnClick needs the derived pointer.
  Label2 = link;
  Label2->setObjectName(QStringLiteral("Label2"));
  QFont linkFont = ui::SansFont(11);
  linkFont.setUnderline(true);
  Label2->setFont(linkFont);
  Label2->setStyleSheet(QStringLiteral("color: #4aa3ff; background: transparent;"));
  Label2->SetTransparent(true);
  Label2->move(24, 180);
  Label2->SetCaption(QString::fromUtf8(kMakerHomePage));
  ui::SetCursor(Label2, ui::TCursor::crHandPoint);
  link->OnClick = [this](QObject* s) { Label2Click(s); };

  QorButton2 = new TQorButton(this);
  QorButton2->setObjectName(QStringLiteral("QorButton2"));
  QorButton2->setGeometry(343, 1, 45, 19);
  QorButton2->LoadPicture(FormPicture(QStringLiteral("close_button.png")));
  QorButton2->SetAni(true);
  QorButton2->OnClick = [this](QObject* s) { QorButton2Click(s); };

  // Runs last because the region is built from the Width and Height that SetClientSize set.
  FormCreate();
}

void Tabout_form::FormCreate() { SetWindowRgn(ui::StandardWindowRegion(Width(), Height())); }

void Tabout_form::Image1MouseDown(QObject*, ui::TMouseButton, ui::TShiftState, int, int) { DragMove(); }

void Tabout_form::Label2Click(QObject*) {
  // The caption is the address opened, so changing the caption changes where the link goes.
  os::ShellOpen(os::ShellVerb::Default, Label2->Caption().toStdString());
}

void Tabout_form::QorButton2Click(QObject*) { Close(); }
