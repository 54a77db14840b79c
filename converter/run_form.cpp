// The conversion settings dialog: its components and option panels, their handlers, and the
// settings it keeps in "Setup.ini".
#include "run_form.h"

#include <QButtonGroup>
#include <QEvent>

#include <exception>

#include "field_numbers.h"
#include "form_layout.h"
#include "form_pictures.h"
#include "main_form.h"
#include "main_window_video.h"
#include "message_dialog.h"
#include "os/ini_file.h"
#include "session_state.h"
#include "ui/cursors.h"
#include "ui/folder_browser.h"
#include "ui/fonts.h"
#include "ui/picture.h"
#include "ui/window_region.h"

namespace {

// A label is placed by its top-left corner only; its size is left to the label.
TLabel* Text(QWidget* parent, const char* name, int left, int top, const QString& caption) {
  auto* label = new TLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  label->SetCaption(caption);
  return label;
}

// Every radio button is 17 pixels high; checked gives its starting state.
TRadioButton* Radio(QWidget* parent, const char* name, int left, int top, int width, const QString& caption,
                    bool checked = false) {
  auto* r = Place<TRadioButton>(parent, name, left, top, width, 17);
  r->SetCaption(caption);
  r->SetChecked(checked);
  return r;
}

// Every format panel shares one rectangle, 281 × 62 at (112, 158), and the "Setup" caption, and
// starts hidden; ShowPanelOf shows at most one.
TGroupBox* Panel(QWidget* parent, const char* name) {
  auto* g = Place<TGroupBox>(parent, name, 112, 158, 281, 62);
  g->SetCaption(QStringLiteral("Setup"));
  g->hide();
  return g;
}

// The dialog was drawn light, with the chosen folder caption in black; on the converter's dark
// windows the chosen caption takes the windows' text colour and the other one stays grey.
void ChosenLook(TRadioButton* button, bool chosen) {
  button->setStyleSheet(chosen ? QStringLiteral("QRadioButton { color: #e3e8ef; }")
                               : QStringLiteral("QRadioButton { color: rgb(158, 158, 158); }"));
}

// The one ini section holding the folder, the folder option and the format, read in FormShow and
// written in StoreSettings.
const QString kSetupSection = QStringLiteral("Setup");

}  // namespace

// The style sheet adds the dialog's group box, progress bar and slider looks to the forms' common
// sheet. Controls are made before their handlers are bound, and FormCreate runs last so that it
// sees the controls' starting states.
TRUN_FORM::TRUN_FORM(TConverterSession& session) : Session(session) {
  setObjectName(QStringLiteral("RUN_FORM"));
  SetBorderless();
  SetClientSize(459, 326);
  move(377, 264);
  setStyleSheet(FormStyleSheet() + QStringLiteral(R"(
QGroupBox { color: #e3e8ef; border: 1px solid #3d4756; border-radius: 3px; margin-top: 7px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0px 3px; }
QProgressBar { background: #151920; border: 1px solid #3d4756; border-radius: 2px; }
QProgressBar::chunk { background: #3fb8c8; }
QSlider::groove:horizontal { height: 4px; background: #151920; border: 1px solid #3d4756; }
QSlider::handle:horizontal { width: 9px; margin: -6px 0px; background: #3fb8c8; border-radius: 2px; }
)"));
  CreateComponents();
  BindHandlers();
  FormCreate();
}

TRUN_FORM::~TRUN_FORM() = default;

void TRUN_FORM::CreateComponents() {
  Image1 = Place<TImage>(this, "Image1", 0, 0, 459, 326);
  Image1->Picture().Assign(FormPicture(QStringLiteral("run_form_background.png")));

  Label1 = Text(this, "Label1", 24, 48, QStringLiteral("Destination Folder :"));
  RadioButton1 = Radio(this, "RadioButton1", 32, 68, 153, QStringLiteral("Original Image Folder"), true);
  RadioButton2 = Radio(this, "RadioButton2", 32, 90, 81, QStringLiteral("To Folder "));
  RadioButton2->resize(81, 16);
  // The two are one choice. As siblings of the panels, whose radio buttons are their descendants,
  // Qt's own exclusion would count those too, and a click on the chosen one would clear it.
  folderGroup_ = new QButtonGroup(this);
  folderGroup_->addButton(RadioButton1);
  folderGroup_->addButton(RadioButton2);
  Edit1 = Place<TEdit>(this, "Edit1", 111, 88, 282, 19);
  Edit1->SetFlat(true);
  Edit1->setProperty("flat", true);
  // The folder edit and this browse button are enabled only while "To Folder" is chosen.
  openfolderbutton = Place<TQorButton>(this, "openfolderbutton", 400, 88, 20, 20);
  openfolderbutton->LoadPicture(FormPicture(QStringLiteral("folder_button.png")));
  // A hidden second copy of the folder button's picture, from which Edit1Click repaints that
  // button.
  MAIN_BUTTON5 = Place<TImage>(this, "MAIN_BUTTON5", 272, 48, 80, 20);
  MAIN_BUTTON5->Picture().Assign(FormPicture(QStringLiteral("folder_button.png")));
  MAIN_BUTTON5->hide();

  Label2 = Text(this, "Label2", 24, 116, QStringLiteral("Output Format :"));
  Label3 = Text(this, "Label3", 24, 137, QStringLiteral("File Format "));
  ComboBox1 = Place<TComboBox>(this, "ComboBox1", 112, 134, 281, 20);
  ComboBox1->SetItems({QStringLiteral("Animation GIF (*.gif)"), QStringLiteral("Still GIF (*.gif)"),
                       QStringLiteral("JPEG Bitmap (*.jpg)"), QStringLiteral("Windows Bitmap (*.bmp)"),
                       QStringLiteral("Targa Bitmap (*.tga)"), QStringLiteral("TIFF Bitmap (*.tif)"),
                       QStringLiteral("PaintBrush (*.pcx)"), QStringLiteral("Portable Network Graphics (*.png)"),
                       QStringLiteral("Windows Icon (*.ico)")});
  ComboBox1->setMaxVisibleItems(8);
  // An index of -1 leaves no format chosen until FormShow reads the stored one.
  ComboBox1->SetItemIndex(-1);

  // "Animation GIF": the delay preset list with the number field laid over its text part.
  gif_setup = Panel(this, "gif_setup");
  Text(gif_setup, "Label5", 10, 17, QStringLiteral("Time Delay (Ms):"));
  ani_delay1 = Place<TComboBox>(gif_setup, "ani_delay1", 110, 14, 110, 20);
  ani_delay1->SetItems({QStringLiteral("No Time Delay"), QStringLiteral("50 Ms"), QStringLiteral("100 Ms"),
                        QStringLiteral("200 Ms"), QStringLiteral("500 Ms"), QStringLiteral("1000 Ms"),
                        QStringLiteral("2000 Ms"), QStringLiteral("5000 Ms")});
  ani_delay1->SetItemIndex(1);
  // The edit sits two pixels inside the combo box's text part and raise keeps it on top; it holds
  // the delay, typed or set from a preset.
  ani_delay = Place<TEdit>(gif_setup, "ani_delay", 112, 16, 88, 16);
  ani_delay->SetFlat(true);
  ani_delay->setProperty("flat", true);
  ani_delay->SetText(QStringLiteral("50"));
  ani_delay->raise();
  Text(gif_setup, "Label6", 10, 40, QStringLiteral("Quality:"));
  RadioButton4 = Radio(gif_setup, "RadioButton4", 70, 38, 66, QStringLiteral("General"));
  RadioButton5 = Radio(gif_setup, "RadioButton5", 140, 38, 60, QStringLiteral("Good"));
  RadioButton3 = Radio(gif_setup, "RadioButton3", 204, 38, 60, QStringLiteral("Best"), true);

  // "JPEG": the quality bar with its scale.
  jpeg_setup = Panel(this, "jpeg_setup");
  // The caption starts in step with the bar's starting value of 80; jpeg_qualityChange and
  // FormActivate keep it so.
  Label8 = Text(jpeg_setup, "Label8", 10, 16, QStringLiteral("Quality : 80"));
  Text(jpeg_setup, "Label9", 100, 14, QStringLiteral("Low"));
  Text(jpeg_setup, "Label10", 236, 14, QStringLiteral("High"));
  Text(jpeg_setup, "Label11", 88, 38, QStringLiteral("1"));
  Text(jpeg_setup, "Label12", 250, 38, QStringLiteral("100"));
  jpeg_quality = Place<TTrackBar>(jpeg_setup, "jpeg_quality", 100, 34, 146, 22);
  jpeg_quality->SetRange(1, 100);
  jpeg_quality->SetValue(80);

  bmp_setup = Panel(this, "bmp_setup");
  bmp_bw = Radio(bmp_setup, "bmp_bw", 10, 16, 60, QStringLiteral("B/W"));
  bmp_bw1 = Radio(bmp_setup, "bmp_bw1", 72, 16, 110, QStringLiteral("B/W_Dithering"));
  bmp_16 = Radio(bmp_setup, "bmp_16", 186, 16, 84, QStringLiteral("16 Color"));
  bmp_256 = Radio(bmp_setup, "bmp_256", 10, 38, 84, QStringLiteral("256 Color"));
  bmp_24 = Radio(bmp_setup, "bmp_24", 100, 38, 150, QStringLiteral("24-Bit True Color"), true);

  tga_setup = Panel(this, "tga_setup");
  tga_comession = Place<TCheckBox>(tga_setup, "tga_comession", 10, 16, 110, 17);
  tga_comession->SetCaption(QStringLiteral("Compression"));
  tga_bw = Radio(tga_setup, "tga_bw", 10, 38, 96, QStringLiteral("Monochrome"));
  tga_256 = Radio(tga_setup, "tga_256", 108, 38, 80, QStringLiteral("256 Color"));
  tga_24 = Radio(tga_setup, "tga_24", 126, 16, 150, QStringLiteral("24-Bit True Color"), true);

  TIF_SETUP = Panel(this, "TIF_SETUP");
  Text(TIF_SETUP, "Label13", 10, 17, QStringLiteral("Compression :"));
  TIF_COMBOBOX1 = Place<TComboBox>(TIF_SETUP, "TIF_COMBOBOX1", 100, 14, 130, 20);
  TIF_COMBOBOX1->setEditable(true);
  TIF_COMBOBOX1->SetItems({QStringLiteral("UNCOMPRESSED"), QStringLiteral("LZW"), QStringLiteral("JPEG"),
                           QStringLiteral("ZIP")});
  TIF_COMBOBOX1->SetItemIndex(0);
  // The row is drawn a little closer than the Targa one, so that the widest caption fits the panel.
  TIF_BW = Radio(TIF_SETUP, "TIF_BW", 10, 38, 90, QStringLiteral("Monochrome"));
  TIF_256 = Radio(TIF_SETUP, "TIF_256", 102, 38, 72, QStringLiteral("256 Color"));
  TIF_24 = Radio(TIF_SETUP, "TIF_24", 176, 38, 103, QStringLiteral("24-Bit True Color"), true);

  // "Windows Icon": the transparent colour, and two groups of their own: size and colours. Three
  // rows in the panels' common height, so that its frame ends above the progress band.
  ICO_SETUP = Panel(this, "ICO_SETUP");
  ico_tc = Place<TCheckBox>(ICO_SETUP, "ico_tc", 10, 13, 100, 17);
  ico_tc->SetCaption(QStringLiteral("TranspColor "));
  ico_c = Place<TShape>(ICO_SETUP, "ico_c", 112, 14, 24, 14);
  ico_c->SetBrushColor(Qt::white);
  ui::SetCursor(ico_c, ui::TCursor::crHandPoint);
  Text(ICO_SETUP, "Label14", 10, 30, QStringLiteral("Size :"));
  ico_size_16 = Radio(ICO_SETUP, "ico_size_16", 52, 28, 64, QStringLiteral("16*16"));
  ico_size_32 = Radio(ICO_SETUP, "ico_size_32", 124, 28, 64, QStringLiteral("32*32"));
  ico_size_64 = Radio(ICO_SETUP, "ico_size_64", 196, 28, 64, QStringLiteral("64*64"));
  Text(ICO_SETUP, "Label15", 10, 45, QStringLiteral("Color :"));
  ico_16 = Radio(ICO_SETUP, "ico_16", 52, 43, 72, QStringLiteral("16 Color"));
  ico_256 = Radio(ICO_SETUP, "ico_256", 124, 43, 72, QStringLiteral("256 Color"));
  ico_32 = Radio(ICO_SETUP, "ico_32", 196, 43, 80, QStringLiteral("16M Color"));
  // The defaults are checked only once the groups stand: until then the six buttons, siblings of
  // one panel, exclude one another, and checking the colour would uncheck the size.
  icoSizeGroup_ = new QButtonGroup(this);
  for (TRadioButton* b : {ico_size_16, ico_size_32, ico_size_64}) icoSizeGroup_->addButton(b);
  icoColorGroup_ = new QButtonGroup(this);
  for (TRadioButton* b : {ico_16, ico_256, ico_32}) icoColorGroup_->addButton(b);
  ico_size_32->SetChecked(true);
  ico_256->SetChecked(true);

  Label4 = Text(this, "Label4", 16, 240, QStringLiteral("Current Progress :"));
  // The progress bar runs from 0 to 100 and starts empty; FormActivate empties it again at each
  // showing.
  Gauge1 = Place<TGauge>(this, "Gauge1", 16, 264, 321, 15);
  Gauge1->SetMinValue(0);
  Gauge1->SetMaxValue(100);
  Gauge1->SetValue(0);

  QorButton1 = Place<TQorButton>(this, "QorButton1", 355, 228, 84, 84);
  QorButton1->LoadPicture(FormPicture(QStringLiteral("convert_button.png")));
  QorButton1->SetAni(true);
  QorButton2 = Place<TQorButton>(this, "QorButton2", 399, 1, 45, 19);
  QorButton2->LoadPicture(FormPicture(QStringLiteral("close_button.png")));
  QorButton2->SetAni(true);
}

void TRUN_FORM::BindHandlers() {
  Image1->OnMouseDown = [this](QObject* s, ui::TMouseButton b, ui::TShiftState sh, int x, int y) {
    Image1MouseDown(s, b, sh, x, y);
  };
  RadioButton1->OnClick = [this](QObject* s) { RadioButton1Click(s); };
  RadioButton2->OnClick = [this](QObject* s) { RadioButton2Click(s); };
  // A mouse press on the folder edit reaches Edit1Click through eventFilter.
  Edit1->installEventFilter(this);
  openfolderbutton->OnClick = [this](QObject* s) { openfolderbuttonClick(s); };
  ComboBox1->OnChange = [this](QObject* s) { ComboBox1Change(s); };
  ani_delay1->OnChange = [this](QObject* s) { ani_delay1Select(s); };
  // The handler receives the key by reference, so it can refuse a key by changing it.
  ani_delay->OnKeyPress = [this](QObject* s, QChar& key) { ani_delayKeyPress(s, key); };
  jpeg_quality->OnChange = [this](QObject* s) { jpeg_qualityChange(s); };
  ico_c->OnMouseDown = [this](QObject* s, ui::TMouseButton b, ui::TShiftState sh, int x, int y) {
    ico_cMouseDown(s, b, sh, x, y);
  };
  QorButton1->OnClick = [this](QObject* s) { QorButton1Click(s); };
  QorButton2->OnClick = [this](QObject* s) { QorButton2Click(s); };
  // Each modal opening reads the settings, then activates the dialog.
  OnShow = [this] {
    FormShow();
    FormActivate();
  };
  // Closing by the window system while a run goes on asks the run to stop, as the close button
  // does; the run's own end closes the dialog.
  OnCloseQuery = [this](bool& canClose) {
    // With no run going, canClose is left as it came, and the dialog closes.
    if (Session.Flags.ConversionRunning) {
      Session.Flags.CancelRequested = true;
      canClose = false;
    }
  };
}

bool TRUN_FORM::eventFilter(QObject* watched, QEvent* event) {
  // The press is not consumed here: after Edit1Click the event still goes to the base filter.
  if (watched == Edit1 && event->type() == QEvent::MouseButtonPress) Edit1Click(Edit1);
  return TForm::eventFilter(watched, event);
}

void TRUN_FORM::FormCreate() {
  SetWindowRgn(ui::StandardWindowRegion(Width(), Height()));
  // The folder captions, the edit and the browse button take the state of the checked folder
  // option, which at creation is "Original Image Folder".
  Session.Flags.ConversionRunning = false;
  const bool toFolder = RadioButton2->Checked();
  ChosenLook(RadioButton1, !toFolder);
  ChosenLook(RadioButton2, toFolder);
  Edit1->setEnabled(toFolder);
  openfolderbutton->setEnabled(toFolder);
}

std::string TRUN_FORM::SettingsFile() const {
  // The main window stores AppFolder with a trailing path delimiter, so the file name is appended
  // as it is; an empty folder gives an empty name, which FormShow and StoreSettings take to mean
  // no settings file.
  return Session.AppFolder.empty() ? std::string() : Session.AppFolder + "Setup.ini";
}

void TRUN_FORM::FormShow() {
  // No program folder known, no settings file: the dialog starts from the defaults.
  const os::TIniFile ini = SettingsFile().empty() ? os::TIniFile::FromText({}) : os::TIniFile(SettingsFile());
  const std::string section = kSetupSection.toStdString();
  Edit1->SetText(QString::fromStdString(ini.ReadString(section, "OutputDir", "")));
  // A missing option reads as "0", the original image folder; any other stored value chooses "To
  // Folder".
  if (ini.ReadString(section, "OutputOption", "0") == "0")
    RadioButton1->SetChecked(true);
  else
    RadioButton2->SetChecked(true);
  // A stored format that is not a whole number counts as 0.
  ComboBox1->SetItemIndex(StrToIntDef(ini.ReadString(section, "OutputFormat", "0"), 0));
  // An index outside -1 to count − 1, such as 12 with the nine formats, falls back to -1, no
  // format chosen.
  if (ComboBox1->ItemIndex() < -1 || ComboBox1->ItemIndex() >= ComboBox1->count()) ComboBox1->SetItemIndex(-1);
}

void TRUN_FORM::FormActivate() {
  // Runs after FormShow at each showing: the quality caption follows the bar, the progress is
  // emptied, the stored format's panel is shown and the run flag is cleared.
  Label8->SetCaption(QStringLiteral("Quality : ") + QString::number(jpeg_quality->Value()));
  Gauge1->SetValue(0);
  Label4->SetCaption(QStringLiteral("Current Progress :"));
  ShowPanelOf(ComboBox1->ItemIndex());
  Session.Flags.ConversionRunning = false;
}

TGroupBox* TRUN_FORM::PanelOf(int formatIndex) const {
  // A format with no settings panel, or an index OutputFormatOf maps to none of these, gives
  // nullptr, and ShowPanelOf then shows no panel.
  switch (OutputFormatOf(formatIndex)) {
    case TOutputFormat::AnimatedGif: return gif_setup;
    case TOutputFormat::Jpeg: return jpeg_setup;
    case TOutputFormat::Bmp: return bmp_setup;
    case TOutputFormat::Tga: return tga_setup;
    case TOutputFormat::Tiff: return TIF_SETUP;
    case TOutputFormat::Ico: return ICO_SETUP;
    default: return nullptr;
  }
}

void TRUN_FORM::ShowPanelOf(int formatIndex) {
  // Every panel is hidden first so that a change of format never leaves the previous panel
  // showing; the chosen one goes back to the common place before it is shown.
  for (TGroupBox* g : {gif_setup, jpeg_setup, bmp_setup, tga_setup, TIF_SETUP, ICO_SETUP}) g->hide();
  if (TGroupBox* panel = PanelOf(formatIndex)) {
    panel->move(112, 158);
    panel->show();
  }
}

// A press on the background drags the borderless dialog.
void TRUN_FORM::Image1MouseDown(QObject*, ui::TMouseButton, ui::TShiftState, int, int) { DragMove(); }

void TRUN_FORM::RadioButton1Click(QObject*) {
  // The handler acts only when the click leaves its button checked: the other caption greys and
  // the folder edit and browse button are disabled.
  if (!RadioButton1->Checked()) return;
  ChosenLook(RadioButton2, false);
  ChosenLook(RadioButton1, true);
  Edit1->setEnabled(false);
  openfolderbutton->setEnabled(false);
}

void TRUN_FORM::RadioButton2Click(QObject*) {
  if (!RadioButton2->Checked()) return;
  ChosenLook(RadioButton1, false);
  ChosenLook(RadioButton2, true);
  Edit1->setEnabled(true);
  // Choosing "To Folder" puts the focus in the folder edit so that a path can be typed at once.
  Edit1->setFocus();
  openfolderbutton->setEnabled(true);
}

void TRUN_FORM::Edit1Click(QObject* sender) {
  if (!RadioButton2->Checked()) return;
  // Runs the "To Folder" handling again, which restores the captions' look and the edit's focus.
  RadioButton2Click(sender);
  // The folder button's normal cell is painted again from the spare copy of its sprite.
  if (!openfolderbutton->Picture().Empty() && !MAIN_BUTTON5->Picture().Empty()) {
    // The 20 × 20 top-left cell of MAIN_BUTTON5's picture is copied onto the folder button's
    // picture, and the button is redrawn.
    CopyRect(openfolderbutton->PictureCanvas(), QRect(0, 0, 20, 20), MAIN_BUTTON5->Picture().Image(), QRect(0, 0, 20, 20));
    openfolderbutton->update();
  }
}

void TRUN_FORM::openfolderbuttonClick(QObject*) {
  // The browser opens where the desktop's folder dialog starts; a fixed drive root has no meaning here.
  if (std::optional<QString> folder = ui::BrowseForFolder(this, QString())) Edit1->SetText(*folder);
}

void TRUN_FORM::ComboBox1Change(QObject*) { ShowPanelOf(ComboBox1->ItemIndex()); }

void TRUN_FORM::ani_delay1Select(QObject*) {
  // DelayPresetMilliseconds turns the chosen preset's text into milliseconds, which replace
  // whatever the edit held.
  ani_delay->SetText(QString::number(DelayPresetMilliseconds(ani_delay1->Text().toStdString())));
}

void TRUN_FORM::ani_delayKeyPress(QObject*, QChar& key) {
  // Digits and backspace, character 8, pass as they are; any other key becomes the null character,
  // so it is not typed.
  if ((key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QChar(8)) return;
  key = QChar(0);
}

void TRUN_FORM::jpeg_qualityChange(QObject*) {
  Label8->SetCaption(QStringLiteral("Quality : ") + QString::number(jpeg_quality->Value()));
}

void TRUN_FORM::ico_cMouseDown(QObject*, ui::TMouseButton, ui::TShiftState, int, int) {
  // The colour swatch takes clicks only while the transparent-colour box is ticked.
  if (!ico_tc->Checked()) return;
  ColorDialog1.Execute();
  // Confirmed or not, the swatch takes the colour the dialog holds.
  ico_c->SetBrushColor(ColorDialog1.Color);
}

void TRUN_FORM::QorButton1Click(QObject*) {
  // While a run goes on the convert button acts as a stop: it only sets CancelRequested and
  // returns.
  if (Session.Flags.ConversionRunning) {
    Session.Flags.CancelRequested = true;
    return;
  }
  // The settings are stored and the dialog closed only once RunConversion has returned.
  RunConversion();
  StoreSettings();
  Close();
}

void TRUN_FORM::QorButton2Click(QObject*) {
  // The close button likewise only requests a stop while a run goes on.
  if (Session.Flags.ConversionRunning) {
    Session.Flags.CancelRequested = true;
    return;
  }
  Close();
}

void TRUN_FORM::StoreSettings() {
  // Without a settings file nothing is written and no message is shown.
  if (SettingsFile().empty()) return;  // nowhere of the program's own to store them
  QString failure;
  // Opening, writing and saving sit in one try, so any std::exception from them ends in the same
  // message, which is asked after the catch block, outside it.
  try {
    os::TIniFile ini(SettingsFile());
    const std::string section = kSetupSection.toStdString();
    ini.WriteString(section, "OutputDir", Edit1->Text().toStdString());
    if (RadioButton1->Checked()) ini.WriteString(section, "OutputOption", "0");
    // With neither option checked no OutputOption is written, and the file keeps its earlier
    // value.
    if (RadioButton2->Checked()) ini.WriteString(section, "OutputOption", "1");
    // An index of -1 is stored as "-1", which FormShow reads back as no format chosen.
    ini.WriteString(section, "OutputFormat", std::to_string(ComboBox1->ItemIndex()));
    ini.UpdateFile();
  } catch (const std::exception& e) {
    failure = QString::fromStdString(e.what());
  }
  // The failure's own text follows on a new line after the fixed sentence, in a dialog with OK
  // alone.
  if (!failure.isEmpty()) Ask(TMessageMode::OkOnly, QStringLiteral("The settings could not be stored:\r") + failure);
}

TAnswer TRUN_FORM::Ask(TMessageMode mode, const QString& text, const QString& hint) {
  // A dialog made without the message dialog (a test's) asks nothing; the last answer stands.
  if (!Session.Windows.sure_Form) return AnswerOf(Session.Message);
  // The question is centred on this dialog, not on the main window.
  return AskMessageDialog(*Session.Windows.sure_Form, *this, mode, text, hint);
}

TConversionVideo& TRUN_FORM::Video() {
  // The adapter is made on first use and kept; DestroyConverterForms frees the main window after
  // this dialog, so the window it refers to outlives it.
  if (!video_) video_ = MainWindowVideo(*Session.Windows.Form1);
  return *video_;
}
