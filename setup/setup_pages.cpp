// The wizard's window and its seven pages, laid out as they were designed.
#include <QFrame>
#include <QObject>

#include "licence_text.h"
#include "payload.h"
#include "setup_form.h"
#include "setup_pictures.h"
#include "ui/fonts.h"
#include "ui/place.h"

namespace setup {
namespace {

using ui::Place;

// White of the form, of the welcome and finish pages and of the inner pages' heads; the header
// picture is filled with the same white so it blends into the head.
const QColor kPageWhite(255, 255, 255);
// Grey of the inner pages' body below the head line; FolderPicture is filled with the same grey so
// it sits on the page without a visible box.
const QColor kButtonFace(240, 240, 240);
// Top of every button row: the row line lies at 312 and is 2 high, so a 21-high button placed here
// spans 328 to 349 on a 360-high page.
constexpr int kButtonTop = 328;

// Makes a label at (x, y) in the sans font, pixels high and optionally bold. The welcome and
// finish titles pass 16; the rest keep ui::kEightPointPixels. The label is only moved here, never
// resized.
TLabel* Text(QWidget* parent, int x, int y, const QString& caption, bool bold = false, int pixels = ui::kEightPointPixels) {
  auto* label = new TLabel(parent);
  label->setFont(ui::SansFont(pixels, bold));
  label->SetCaption(caption);
  label->SetTransparent(true);
  label->move(x, y);
  return label;
}

// Every button shares the top kButtonTop and the 75 × 21 size, so callers give only x: for example
// Back 240, Next 320 and Cancel 408 on most inner pages.
QPushButton* Button(QWidget* parent, const char* name, int x, const QString& caption) {
  auto* button = Place<QPushButton>(parent, name, x, kButtonTop, 75, 21);
  button->setText(caption);
  button->setFont(ui::DefaultFormFont());
  return button;
}

// The view takes the image's own size, so the picture is shown unscaled: SidePicture's 164 × 312
// placed at (0, 0) ends exactly at the button row line at y 312.
TImage* Picture(QWidget* parent, const char* name, int x, int y, const QImage& image) {
  auto* view = Place<TImage>(parent, name, x, y, image.width(), image.height());
  view->Picture().SetBitmap(image);
  return view;
}

// Every page spans the same 496 × 360 at (0, 0), so which one is seen depends only on ShowPage
// hiding the others.
TPanel* Page(QWidget* form, const char* name, const QColor& colour) {
  auto* page = Place<TPanel>(form, name, 0, 0, 496, 360);
  page->SetColor(colour);
  return page;
}

// A sunken line across the page.
void Line(QWidget* page, const char* name, int y) {
  auto* line = Place<QFrame>(page, name, 0, y, 496, 2);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
}

// The line above the button row.
void ButtonRowLine(QWidget* page) { Line(page, "ButtonRowLine", 312); }

// An inner page: white head with the bold title, the subtitle and the header picture, a line,
// and the grey area below it.
TPanel* InnerPage(QWidget* form, const char* name, const QString& title, const QString& subtitle,
                  QPoint titleAt = {27, 10}) {
  // The body gets the grey button face, and a white 58-high head panel is laid over its top.
  TPanel* page = Page(form, name, kButtonFace);
  auto* head = Place<TPanel>(page, "Head", 0, 0, 496, 58);
  head->SetColor(kPageWhite);
  Text(head, titleAt.x(), titleAt.y(), title, true);
  // The subtitle sits 16 to the right of and 18 below the title. With the default (27, 10) it
  // lands at (43, 28); the licence page passes (13, 8), which gives (29, 26).
  Text(head, titleAt.x() + 16, titleAt.y() + 18, subtitle);
  // The 48 × 48 picture at (436, 4) ends at x 484 and y 52, inside the head's 496 × 58.
  Picture(head, "HeaderPicture", 436, 4, HeaderPicture());
  Line(page, "HeadLine", 58);
  ButtonRowLine(page);
  return page;
}

}  // namespace

// payload_ only views the caller's entries. They must outlive the form, because PayloadSource
// reads them whenever it is asked.
TForm1::TForm1(std::span<const TPayloadEntry> payload) : payload_(payload) {
  SetCaption(QStringLiteral("Setup-Tarnivo"));
  // No maximize hint is given, so the fixed-layout window offers only minimize and close.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  SetClientSize(494, 358);
  setAutoFillBackground(true);
  // With autoFillBackground set, the form paints its palette's Window colour, white, wherever no
  // page covers it.
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kPageWhite);
  setPalette(palette);
  setFont(ui::DefaultFormFont());
  move(319, 291);

  // ListBox1 entry i (counted from 0) names the same file that PayloadSource returns for row i +
  // 1.
  for (const TPayloadEntry& entry : payload_) ListBox1 << QString::fromUtf8(entry.Name);
  PayloadSource = [this](int row) -> PayloadBytes {
    // Rows count from 1. With four entries, row 4 gives payload_[3], while row 0 or row 5 gives
    // std::nullopt instead of reading outside the table.
    if (row < 1 || row > static_cast<int>(payload_.size())) return std::nullopt;
    const TPayloadEntry& entry = payload_[static_cast<std::size_t>(row - 1)];
    return std::span<const std::uint8_t>(entry.Begin, entry.End);
  };

  // BuildPages must run first. FormCreate hides every page it creates and then makes the welcome
  // page current through ShowPage.
  BuildPages();
  // OnCloseQuery is routed to FormCloseQuery. That lets the window close without asking only once
  // the setup has ended or the finish page is shown; otherwise it asks the exit question.
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  FormCreate();
}

void TForm1::BuildPages() {
  // Welcome.
  Panel1 = Page(this, "Panel1", kPageWhite);
  Picture(Panel1, "SidePicture", 0, 0, SidePicture());
  Text(Panel1, 176, 16, QStringLiteral("Welcome to the Tarnivo"), true, 16);
  Text(Panel1, 176, 40, QStringLiteral("Setup Wizard"), true, 16);
  Text(Panel1, 176, 90, QStringLiteral("This will install Tarnivo 3.2 on your computer."));
  Text(Panel1, 176, 120, QStringLiteral("Click Next to continue,or Cancel to exit Setup."));
  ButtonRowLine(Panel1);
  Button1 = Button(Panel1, "Button1", 320, QStringLiteral("Next >"));
  Button2 = Button(Panel1, "Button2", 408, QStringLiteral("Cancel"));

  // Licence agreement.
  Panel1_5 = InnerPage(this, "Panel1_5", QStringLiteral("License Agreement"),
                       QStringLiteral("Please read the following important information before continuing."), {13, 8});
  Text(Panel1_5, 40, 70, QStringLiteral("Please read the following License Agreement. You must accept the terms of this"));
  Text(Panel1_5, 40, 86, QStringLiteral("agreement before continuing with the installation."));
  // Read-only, so the agreement cannot be edited; the vertical scroll bar is shown even when the
  // text would fit.
  Memo1 = Place<QPlainTextEdit>(Panel1_5, "Memo1", 40, 106, 414, 142);
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setPlainText(LicenceText());
  RadioButton1 = Place<TRadioButton>(Panel1_5, "RadioButton1", 40, 256, 300, 17);
  RadioButton1->SetCaption(QStringLiteral("I accept the agreement"));
  RadioButton2 = Place<TRadioButton>(Panel1_5, "RadioButton2", 40, 278, 300, 17);
  RadioButton2->SetCaption(QStringLiteral("I do not accept the agreement"));
  // The refusal starts checked and Next starts disabled. Only RadioButton1Click enables Next, so
  // the destination page cannot be reached before the agreement is accepted.
  RadioButton2->SetChecked(true);
  Button17 = Button(Panel1_5, "Button17", 230, QStringLiteral("< Back"));
  Button13 = Button(Panel1_5, "Button13", 320, QStringLiteral("Next >"));
  Button13->setEnabled(false);
  Button16 = Button(Panel1_5, "Button16", 408, QStringLiteral("Cancel"));

  // Destination.
  Panel2 = InnerPage(this, "Panel2", QStringLiteral("Select Destination Location"),
                     QStringLiteral("Where should Tarnivo be install?"));
  Picture(Panel2, "FolderPicture", 40, 72, FolderPicture());
  Text(Panel2, 72, 78, QStringLiteral("Setup will install Tarnivo into the following folder."));
  Text(Panel2, 40, 112, QStringLiteral("To continue,click Next,If you would like to select a different folder,click Browse."));
  Edit1 = Place<TEdit>(Panel2, "Edit1", 40, 136, 322, 21);
  // The folder for everyone; a user without the rights for it is offered one of their own.
  Edit1->SetText(QStringLiteral("/opt/Tarnivo"));
  Button5 = Place<QPushButton>(Panel2, "Button5", 379, 136, 75, 21);
  Button5->setText(QStringLiteral("Browse..."));
  Text(Panel2, 40, 290, QStringLiteral("The program requires at least 12 MB of disk space."));
  Button6 = Button(Panel2, "Button6", 240, QStringLiteral("< Back"));
  Button3 = Button(Panel2, "Button3", 320, QStringLiteral("Next >"));
  Button4 = Button(Panel2, "Button4", 408, QStringLiteral("Cancel"));

  // Additional tasks.
  Panel3 = InnerPage(this, "Panel3", QStringLiteral("Select Additional Tasks"),
                     QStringLiteral("which additional tasks should be performed?"));
  Text(Panel3, 40, 72, QStringLiteral("Select the additional tasks you would like setup to perform while installing Tarnivo,"));
  Text(Panel3, 40, 88, QStringLiteral("then click Next."));
  Text(Panel3, 40, 116, QStringLiteral("Additional icons:"));
  CheckBox1 = Place<TCheckBox>(Panel3, "CheckBox1", 56, 136, 300, 17);
  CheckBox1->SetCaption(QStringLiteral("Create a desktop icon"));
  CheckBox1->SetChecked(true);
  CheckBox2 = Place<TCheckBox>(Panel3, "CheckBox2", 56, 158, 300, 17);
  CheckBox2->SetCaption(QStringLiteral("Create a Quick Launch icon"));
  CheckBox2->SetChecked(true);
  Button10 = Button(Panel3, "Button10", 240, QStringLiteral("< Back"));
  Button7 = Button(Panel3, "Button7", 320, QStringLiteral("Next >"));
  Button8 = Button(Panel3, "Button8", 408, QStringLiteral("Cancel"));

  // Ready to install.
  Panel4 = InnerPage(this, "Panel4", QStringLiteral("Ready to install"),
                     QStringLiteral("Setup now ready to begin installing Tarnivo on your computer."));
  Text(Panel4, 40, 72, QStringLiteral("Click install to continue with the installation,or click Back if you want to review or"));
  Text(Panel4, 40, 88, QStringLiteral("change any settings."));
  auto* summary = Place<TPanel>(Panel4, "Summary", 40, 110, 414, 196);
  summary->SetColor(kPageWhite);
  auto* frame = Place<QFrame>(summary, "SummaryFrame", 0, 0, 414, 196);
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Sunken);
  Text(summary, 8, 8, QStringLiteral("Destination location:"));
  // Starts empty; Button7Click fills it with the resolved install folder each time the ready page
  // is entered.
  Label20 = Text(summary, 24, 24, QString());
  Text(summary, 8, 48, QStringLiteral("Start Menu folder:"));
  Text(summary, 24, 64, QStringLiteral("Tarnivo"));
  Text(summary, 8, 88, QStringLiteral("Additional tasks:"));
  Text(summary, 24, 104, QStringLiteral("Additional icons:"));
  // Button7Click shows or hides both task lines according to CheckBox1 and CheckBox2.
  Label25 = Text(summary, 40, 120, QStringLiteral("Create a desktop icon"));
  Label26 = Text(summary, 40, 136, QStringLiteral("Create a Quick Launch icon"));
  Button12 = Button(Panel4, "Button12", 240, QStringLiteral("< Back"));
  Button9 = Button(Panel4, "Button9", 320, QStringLiteral("Install"));
  Button11 = Button(Panel4, "Button11", 408, QStringLiteral("Cancel"));

  // Installing.
  Panel5 = InnerPage(this, "Panel5", QStringLiteral("Installing"),
                     QStringLiteral("Please wait while Setup installs Tarnivo on your Computer."));
  Text(Panel5, 44, 80, QStringLiteral("Extracting files..."));
  // Starts empty; Button7Click also puts the resolved install folder here.
  Label30 = Text(Panel5, 44, 98, QString());
  ProgressBar1 = Place<QProgressBar>(Panel5, "ProgressBar1", 44, 120, 410, 17);
  ProgressBar1->setTextVisible(false);
  Button14 = Button(Panel5, "Button14", 408, QStringLiteral("Cancel"));

  // Finish.
  Panel6 = Page(this, "Panel6", kPageWhite);
  Picture(Panel6, "SidePicture", 0, 0, SidePicture());
  Text(Panel6, 176, 16, QStringLiteral("Welcome to the "), true, 16);
  Text(Panel6, 176, 40, QStringLiteral("Tarnivo Setup"), true, 16);
  Text(Panel6, 176, 90, QStringLiteral("Setup has finished installing Tarnivo on your "));
  Text(Panel6, 176, 106, QStringLiteral("computer.The application may be launched buy selecting the"));
  Text(Panel6, 176, 122, QStringLiteral("installed icons."));
  Text(Panel6, 176, 150, QStringLiteral("Click Finish to exit Setup"));
  CheckBox3 = Place<TCheckBox>(Panel6, "CheckBox3", 176, 180, 200, 17);
  CheckBox3->SetCaption(QStringLiteral("Launch Tarnivo"));
  CheckBox3->SetChecked(true);
  // Because the check box does not fill its own background, the white finish page shows behind it.
  CheckBox3->setAutoFillBackground(false);
  ButtonRowLine(Panel6);
  Button15 = Button(Panel6, "Button15", 328, QStringLiteral("Finish"));

  // Wires a button's clicked signal to a member handler. With this as the context object, Qt drops
  // the connection when the form is destroyed.
  auto on = [this](QPushButton* button, void (TForm1::*handler)()) {
    QObject::connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  on(Button1, &TForm1::Button1Click);
  on(Button2, &TForm1::Button2Click);
  on(Button17, &TForm1::Button17Click);
  on(Button13, &TForm1::Button13Click);
  // The licence page's Cancel goes straight to Button2Click, and the other page Cancels reach it
  // through one-line forwarders, so they all ask the same exit question.
  on(Button16, &TForm1::Button2Click);
  on(Button5, &TForm1::Button5Click);
  on(Button6, &TForm1::Button6Click);
  on(Button3, &TForm1::Button3Click);
  on(Button4, &TForm1::Button4Click);
  on(Button10, &TForm1::Button10Click);
  on(Button7, &TForm1::Button7Click);
  on(Button8, &TForm1::Button8Click);
  on(Button12, &TForm1::Button12Click);
  on(Button9, &TForm1::Button9Click);
  on(Button11, &TForm1::Button11Click);
  on(Button15, &TForm1::Button15Click);
  // The radio buttons use their own OnClick callback rather than a Qt signal; the sender argument
  // is ignored.
  RadioButton1->OnClick = [this](QObject*) { RadioButton1Click(); };
  RadioButton2->OnClick = [this](QObject*) { RadioButton2Click(); };
}

}  // namespace setup
