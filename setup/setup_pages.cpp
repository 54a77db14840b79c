// The wizard's window and its seven pages, laid out as they were designed.
#include <QFrame>
#include <QObject>

#include "licence_text.h"
#include "payload.h"
#include "setup_form.h"
#include "setup_pictures.h"
#include "ui/fonts.h"

namespace setup {
namespace {

const QColor kPageWhite(255, 255, 255);
const QColor kButtonFace(240, 240, 240);
constexpr int kButtonTop = 328;

TLabel* Text(QWidget* parent, int x, int y, const QString& caption, bool bold = false, int pixels = ui::kEightPointPixels) {
  auto* label = new TLabel(parent);
  label->setFont(ui::SansFont(pixels, bold));
  label->SetCaption(caption);
  label->SetTransparent(true);
  label->move(x, y);
  return label;
}

QPushButton* Button(QWidget* parent, int x, const QString& caption) {
  auto* button = new QPushButton(caption, parent);
  button->setFont(ui::DefaultFormFont());
  button->setGeometry(x, kButtonTop, 75, 21);
  return button;
}

TImage* Picture(QWidget* parent, int x, int y, const QImage& image) {
  auto* view = new TImage(parent);
  view->setGeometry(x, y, image.width(), image.height());
  view->Picture().SetBitmap(image);
  return view;
}

TPanel* Page(QWidget* form, const QColor& colour) {
  auto* page = new TPanel(form);
  page->SetColor(colour);
  page->setGeometry(0, 0, 496, 360);
  return page;
}

// The line above the button row.
void ButtonRowLine(QWidget* page) {
  auto* line = new QFrame(page);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(0, 312, 496, 2);
}

// An inner page: white head with the bold title, the subtitle and the header picture, a line,
// and the grey area below it.
TPanel* InnerPage(QWidget* form, const QString& title, const QString& subtitle, QPoint titleAt = {27, 10}) {
  TPanel* page = Page(form, kButtonFace);
  auto* head = new TPanel(page);
  head->SetColor(kPageWhite);
  head->setGeometry(0, 0, 496, 58);
  Text(head, titleAt.x(), titleAt.y(), title, true);
  Text(head, titleAt.x() + 16, titleAt.y() + 18, subtitle);
  Picture(head, 436, 4, HeaderPicture());
  auto* line = new QFrame(page);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(0, 58, 496, 2);
  ButtonRowLine(page);
  return page;
}

}  // namespace

TForm1::TForm1(std::span<const TPayloadEntry> payload) : payload_(payload) {
  SetCaption(QStringLiteral("Setup-Tarnivo"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  SetClientSize(494, 358);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kPageWhite);
  setPalette(palette);
  setFont(ui::DefaultFormFont());
  move(319, 291);

  for (const TPayloadEntry& entry : payload_) ListBox1 << QString::fromUtf8(entry.Name);
  PayloadSource = [this](int row) -> PayloadBytes {
    if (row < 1 || row > static_cast<int>(payload_.size())) return std::nullopt;
    const TPayloadEntry& entry = payload_[static_cast<std::size_t>(row - 1)];
    return std::span<const std::uint8_t>(entry.Begin, entry.End);
  };

  BuildPages();
  OnCloseQuery = [this](bool& canClose) { FormCloseQuery(canClose); };
  FormCreate();
}

void TForm1::BuildPages() {
  // Welcome.
  Panel1 = Page(this, kPageWhite);
  Picture(Panel1, 0, 0, SidePicture());
  Text(Panel1, 176, 16, QStringLiteral("Welcome to the Tarnivo"), true, 16);
  Text(Panel1, 176, 40, QStringLiteral("Setup Wizard"), true, 16);
  Text(Panel1, 176, 90, QStringLiteral("This will install Tarnivo 3.2 on your computer."));
  Text(Panel1, 176, 120, QStringLiteral("Click Next to continue,or Cancel to exit Setup."));
  ButtonRowLine(Panel1);
  Button1 = Button(Panel1, 320, QStringLiteral("Next >"));
  Button2 = Button(Panel1, 408, QStringLiteral("Cancel"));

  // Licence agreement.
  Panel1_5 = InnerPage(this, QStringLiteral("License Agreement"),
                       QStringLiteral("Please read the following important information before continuing."), {13, 8});
  Text(Panel1_5, 40, 70, QStringLiteral("Please read the following License Agreement. You must accept the terms of this"));
  Text(Panel1_5, 40, 86, QStringLiteral("agreement before continuing with the installation."));
  Memo1 = new QPlainTextEdit(Panel1_5);
  Memo1->setGeometry(40, 106, 414, 142);
  Memo1->setReadOnly(true);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setPlainText(LicenceText());
  RadioButton1 = new TRadioButton(Panel1_5);
  RadioButton1->SetCaption(QStringLiteral("I accept the agreement"));
  RadioButton1->setGeometry(40, 256, 300, 17);
  RadioButton2 = new TRadioButton(Panel1_5);
  RadioButton2->SetCaption(QStringLiteral("I do not accept the agreement"));
  RadioButton2->setGeometry(40, 278, 300, 17);
  RadioButton2->SetChecked(true);
  Button17 = Button(Panel1_5, 230, QStringLiteral("< Back"));
  Button13 = Button(Panel1_5, 320, QStringLiteral("Next >"));
  Button13->setEnabled(false);
  Button16 = Button(Panel1_5, 408, QStringLiteral("Cancel"));

  // Destination.
  Panel2 = InnerPage(this, QStringLiteral("Select Destination Location"), QStringLiteral("Where should Tarnivo be install?"));
  Picture(Panel2, 40, 72, FolderPicture());
  Text(Panel2, 72, 78, QStringLiteral("Setup will install Tarnivo into the following folder."));
  Text(Panel2, 40, 112, QStringLiteral("To continue,click Next,If you would like to select a different folder,click Browse."));
  Edit1 = new TEdit(Panel2);
  Edit1->setGeometry(40, 136, 322, 21);
  // The folder for everyone; a user without the rights for it is offered one of their own.
  Edit1->SetText(QStringLiteral("/opt/Tarnivo"));
  Button5 = new QPushButton(QStringLiteral("Browse..."), Panel2);
  Button5->setGeometry(379, 136, 75, 21);
  Text(Panel2, 40, 290, QStringLiteral("The program requires at least 12 MB of disk space."));
  Button6 = Button(Panel2, 240, QStringLiteral("< Back"));
  Button3 = Button(Panel2, 320, QStringLiteral("Next >"));
  Button4 = Button(Panel2, 408, QStringLiteral("Cancel"));

  // Additional tasks.
  Panel3 = InnerPage(this, QStringLiteral("Select Additional Tasks"), QStringLiteral("which additional tasks should be performed?"));
  Text(Panel3, 40, 72, QStringLiteral("Select the additional tasks you would like setup to perform while installing Tarnivo,"));
  Text(Panel3, 40, 88, QStringLiteral("then click Next."));
  Text(Panel3, 40, 116, QStringLiteral("Additional icons:"));
  CheckBox1 = new TCheckBox(Panel3);
  CheckBox1->SetCaption(QStringLiteral("Create a desktop icon"));
  CheckBox1->setGeometry(56, 136, 300, 17);
  CheckBox1->SetChecked(true);
  CheckBox2 = new TCheckBox(Panel3);
  CheckBox2->SetCaption(QStringLiteral("Create a Quick Launch icon"));
  CheckBox2->setGeometry(56, 158, 300, 17);
  CheckBox2->SetChecked(true);
  Button10 = Button(Panel3, 240, QStringLiteral("< Back"));
  Button7 = Button(Panel3, 320, QStringLiteral("Next >"));
  Button8 = Button(Panel3, 408, QStringLiteral("Cancel"));

  // Ready to install.
  Panel4 = InnerPage(this, QStringLiteral("Ready to install"),
                     QStringLiteral("Setup now ready to begin installing Tarnivo on your computer."));
  Text(Panel4, 40, 72, QStringLiteral("Click install to continue with the installation,or click Back if you want to review or"));
  Text(Panel4, 40, 88, QStringLiteral("change any settings."));
  auto* summary = new TPanel(Panel4);
  summary->SetColor(kPageWhite);
  summary->setGeometry(40, 110, 414, 196);
  auto* frame = new QFrame(summary);
  frame->setFrameShape(QFrame::Box);
  frame->setFrameShadow(QFrame::Sunken);
  frame->setGeometry(0, 0, 414, 196);
  Text(summary, 8, 8, QStringLiteral("Destination location:"));
  Label20 = Text(summary, 24, 24, QString());
  Text(summary, 8, 48, QStringLiteral("Start Menu folder:"));
  Text(summary, 24, 64, QStringLiteral("Tarnivo"));
  Text(summary, 8, 88, QStringLiteral("Additional tasks:"));
  Text(summary, 24, 104, QStringLiteral("Additional icons:"));
  Label25 = Text(summary, 40, 120, QStringLiteral("Create a desktop icon"));
  Label26 = Text(summary, 40, 136, QStringLiteral("Create a Quick Launch icon"));
  Button12 = Button(Panel4, 240, QStringLiteral("< Back"));
  Button9 = Button(Panel4, 320, QStringLiteral("Install"));
  Button11 = Button(Panel4, 408, QStringLiteral("Cancel"));

  // Installing.
  Panel5 = InnerPage(this, QStringLiteral("Installing"), QStringLiteral("Please wait while Setup installs Tarnivo on your Computer."));
  Text(Panel5, 44, 80, QStringLiteral("Extracting files..."));
  Label30 = Text(Panel5, 44, 98, QString());
  ProgressBar1 = new QProgressBar(Panel5);
  ProgressBar1->setGeometry(44, 120, 410, 17);
  ProgressBar1->setTextVisible(false);
  Button14 = Button(Panel5, 408, QStringLiteral("Cancel"));

  // Finish.
  Panel6 = Page(this, kPageWhite);
  Picture(Panel6, 0, 0, SidePicture());
  Text(Panel6, 176, 16, QStringLiteral("Welcome to the "), true, 16);
  Text(Panel6, 176, 40, QStringLiteral("Tarnivo Setup"), true, 16);
  Text(Panel6, 176, 90, QStringLiteral("Setup has finished installing Tarnivo on your "));
  Text(Panel6, 176, 106, QStringLiteral("computer.The application may be launched buy selecting the"));
  Text(Panel6, 176, 122, QStringLiteral("installed icons."));
  Text(Panel6, 176, 150, QStringLiteral("Click Finish to exit Setup"));
  CheckBox3 = new TCheckBox(Panel6);
  CheckBox3->SetCaption(QStringLiteral("Launch Tarnivo"));
  CheckBox3->setGeometry(176, 180, 200, 17);
  CheckBox3->SetChecked(true);
  CheckBox3->setAutoFillBackground(false);
  ButtonRowLine(Panel6);
  Button15 = Button(Panel6, 328, QStringLiteral("Finish"));

  auto on = [this](QPushButton* button, void (TForm1::*handler)()) {
    QObject::connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
  };
  on(Button1, &TForm1::Button1Click);
  on(Button2, &TForm1::Button2Click);
  on(Button17, &TForm1::Button17Click);
  on(Button13, &TForm1::Button13Click);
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
  RadioButton1->OnClick = [this](QObject*) { RadioButton1Click(); };
  RadioButton2->OnClick = [this](QObject*) { RadioButton2Click(); };
}

}  // namespace setup
