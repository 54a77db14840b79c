// The main window's components, in the places the window was drawn for (client coordinates).
#include <QIcon>

#include "form_layout.h"
#include "form_pictures.h"
#include "main_form.h"
#include "ui/cursors.h"
#include "ui/fonts.h"

namespace {

TLabel* Text(QWidget* parent, const char* name, int left, int top, const QString& caption, bool bold = false) {
  TLabel* label = new TLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(left, top);
  if (bold) label->setFont(ui::SansFont(ui::kEightPointPixels, true));
  label->SetCaption(caption);
  return label;
}

// A sprite button as the form stores it: picture, place and size, and whether it fades.
TQorButton* Sprite(QWidget* parent, const char* name, const char* picture, int left, int top, int width, int height,
                   bool ani, const QString& hint = QString()) {
  auto* b = Place<TQorButton>(parent, name, left, top, width, height);
  b->LoadPicture(FormPicture(QString::fromLatin1(picture)));
  b->SetAni(ani);
  if (!hint.isEmpty()) {
    b->SetHint(hint);
    b->SetShowHint(true);
  }
  return b;
}

TEdit* TimeField(QWidget* parent, const char* name, int left, bool arial) {
  auto* e = Place<TEdit>(parent, name, left, 444, 18, 17);
  e->SetFlat(true);
  e->setProperty("flat", true);
  e->SetMaxLength(2);
  e->SetText(QStringLiteral("00"));
  e->setAlignment(Qt::AlignCenter);
  e->setTextMargins(0, 0, 0, 0);
  // The minute and second fields are in Arial; the hour fields keep the window's font. Both are
  // the same face here, since Liberation Sans stands in for either.
  e->setFont(arial ? ui::SansFont(ui::kEightPointPixels) : ui::DefaultFormFont());
  e->SetEmptyPopupMenu();
  return e;
}

// Liberation Sans runs a little wider than the face the window was drawn for; a caption that would
// reach under the control beside it is set slightly tighter, never below 88 % of its spacing.
void FitCaption(TLabel* label, int rightLimit) {
  int room = rightLimit - label->x() - 2;
  int width = label->sizeHint().width();
  if (room <= 0 || width <= room) return;
  QFont f = label->font();
  for (int percent = 98; percent >= 88 && label->sizeHint().width() > room; percent -= 2) {
    f.setLetterSpacing(QFont::PercentageSpacing, percent);
    label->setFont(f);
  }
  label->SetAutoSize(true);
}

}  // namespace

void TForm1::CreateComponents() {
  MAIN_IMAGE = Place<TImage>(this, "MAIN_IMAGE", 0, 0, 790, 530);
  MAIN_IMAGE->Picture().Assign(FormPicture(QStringLiteral("main_background.png")));

  // The hidden holders first: nothing is drawn of them.
  main_button3 = Place<TImage>(this, "main_button3", 0, 0, 300, 261);
  main_button3->Picture().Assign(FormPicture(QStringLiteral("answer_buttons.png")));
  main_button3->hide();
  Image5 = Place<TImage>(this, "Image5", 0, 0, 32, 32);
  Image5->hide();

  // The video and its preview.
  OPEN_BUTTON = Sprite(this, "OPEN_BUTTON", "open_button.png", 380, 49, 67, 31, true);
  path = Place<TEdit>(this, "path", 99, 54, 265, 21);
  path->SetFlat(true);
  path->setProperty("flat", true);
  path->SetReadOnly(true);
  Panel3 = Place<TPanel>(this, "Panel3", 21, 87, 478, 318);
  Panel3->SetColor(Qt::black);
  display = Place<TImage>(Panel3, "display", 0, 0, 478, 318);
  ui::SetCursor(display, ui::TCursor::crHandPoint);

  const struct {
    TQorButton** button;
    const char* name;
    const char* picture;
    int left;
    const char* hint;
  } transport[] = {
      {&PLAY_BUTTON, "PLAY_BUTTON", "play_button.png", 26, "Play"},
      {&PAUSE_BUTTON, "PAUSE_BUTTON", "pause_button.png", 66, "Pause"},
      {&STOP_BUTTON, "STOP_BUTTON", "stop_button.png", 106, "Stop"},
      {&PREV_BUTTON, "PREV_BUTTON", "prev_button.png", 146, "Previous frame"},
      {&NEXT_BUTTON, "NEXT_BUTTON", "next_button.png", 186, "Next frame"},
      {&CAP_BUTTON, "CAP_BUTTON", "capture_button.png", 226, "Capture"},
  };
  for (const auto& t : transport)
    *t.button = Sprite(this, t.name, t.picture, t.left, 419, 34, 31, true, QString::fromLatin1(t.hint));

  OpenDialog1.Filter = QStringLiteral(
      "AVI *.avi;*.avm;*.avs|*.avi;*.avm;*.avs|"
      "MPEG *.mpg;*.mpeg;*.m1v;*.mp2;*.DAT|*.mpg;*.mpeg;*.m1v;*.mp2;*.DAT|"
      "Windows Media *.wmv;*.wm;*.asf|*.wmv;*.wm;*.asf|"
      "DVD *.vob|*.vob|"
      "MicroSoft TV *.dvr-ms|*.dvr-ms|"
      "RealMedia *.rm;*.rmvb|*.rm;*.rmvb|"
      "Flash Video *.flv|*.flv|"
      "QuickTime *.mov|*.mov|"
      "Other Media *.mp4;*.3gp;*.mkv;*.ogm;*.ts;*.tp;*.ifo;*.nsv|*.mp4;*.3gp;*.mkv;*.ogm;*.ts;*.tp;*.ifo;*.nsv|"
      "All Media|*.AVI;*.AVM;*.ASF;*.WMV;*.AVS;*.FLV;*.MKV;*.MOV;*.3GP;*.MP4;*.MPG;*.MPEG;*.DAT;*.OGM;*.VOB;*.RM;"
      "*.RMVB;*.TS;*.TP;*.IFO;*.NSV");
  OpenDialog1.FilterIndex = 10;
  Timer1.SetEnabled(false);
  Timer1.SetInterval(200);

  // What the video is.
  Label1 = Text(this, "Label1", 515, 78, QStringLiteral("Duration:"));
  duration_info = Text(this, "duration_info", 563, 78, QString());
  Label2 = Text(this, "Label2", 635, 78, QStringLiteral("Total frames:"));
  frame_info = Text(this, "frame_info", 697, 78, QString());
  Label4 = Text(this, "Label4", 515, 94, QStringLiteral("Size:"));
  size_info = Text(this, "size_info", 563, 94, QString());
  Label5 = Text(this, "Label5", 637, 94, QStringLiteral("Frame Rate:"));
  fps_info = Text(this, "fps_info", 697, 94, QString());
  Label3 = Text(this, "Label3", 515, 110, QStringLiteral("Aspect:"));
  aspect_info = Text(this, "aspect_info", 563, 110, QString());
  Label10 = Text(this, "Label10", 641, 110, QStringLiteral("Work Area:"));
  work_info = Text(this, "work_info", 697, 110, QString());
  for (TLabel* name : {Label1, Label2, Label4, Label5, Label3, Label10}) name->setProperty("role", "dim");

  // The timeline.
  Image1 = Place<TImage>(this, "Image1", 274, 427, 219, 15);
  Image1->Picture().Assign(FormPicture(QStringLiteral("track.png")));
  Image1->hide();
  Image2 = Place<TImage>(this, "Image2", 274, 427, 1, 15);
  Image2->Picture().Assign(FormPicture(QStringLiteral("track_fill.png")));
  Image2->hide();
  PaintBox1 = Place<TPaintBox>(this, "PaintBox1", 274, 427, 219, 15);
  work_image = Place<TImage>(this, "work_image", 274 + 11, 415, 481 - 274, 4);
  work_image->Picture().Assign(FormPicture(QStringLiteral("selection_bar.png")));
  work_image->SetStretch(true);
  work_image->hide();
  Panel1 = Place<TPanel>(this, "Panel1", 274, 408, 11, 18);
  Panel1->SetHint(QStringLiteral("Start"));
  Image3 = Place<TImage>(Panel1, "Image3", 0, 0, 11, 18);
  Image3->Picture().Assign(FormPicture(QStringLiteral("start_marker.png")));
  Image3->setAttribute(Qt::WA_TransparentForMouseEvents);
  Panel2 = Place<TPanel>(this, "Panel2", 481, 408, 11, 18);
  Panel2->SetHint(QStringLiteral("End"));
  Image4 = Place<TImage>(Panel2, "Image4", 0, 0, 11, 18);
  Image4->Picture().Assign(FormPicture(QStringLiteral("end_marker.png")));
  Image4->setAttribute(Qt::WA_TransparentForMouseEvents);
  SpeedButton1 = Place<TSpeedButton>(this, "SpeedButton1", 274, 444, 30, 16);
  SpeedButton1->SetCaption(QStringLiteral("Start"));
  SpeedButton1->SetHint(QStringLiteral("Set Start"));
  ui::SetCursor(SpeedButton1, ui::TCursor::crMultiDrag);
  SpeedButton2 = Place<TSpeedButton>(this, "SpeedButton2", 392, 444, 30, 16);
  SpeedButton2->SetCaption(QStringLiteral("End"));
  SpeedButton2->SetHint(QStringLiteral("Set End"));
  ui::SetCursor(SpeedButton2, ui::TCursor::crMultiDrag);
  SH_EDIT = TimeField(this, "SH_EDIT", 305, false);
  SM_EDIT = TimeField(this, "SM_EDIT", 330, true);
  SS_EDIT = TimeField(this, "SS_EDIT", 355, true);
  EH_EDIT = TimeField(this, "EH_EDIT", 423, false);
  EM_EDIT = TimeField(this, "EM_EDIT", 448, true);
  ES_EDIT = TimeField(this, "ES_EDIT", 473, true);
  StartMinuteColon = Text(this, "StartMinuteColon", 325, 445, QStringLiteral(":"));
  StartSecondColon = Text(this, "StartSecondColon", 350, 445, QStringLiteral(":"));
  EndMinuteColon = Text(this, "EndMinuteColon", 443, 445, QStringLiteral(":"));
  EndSecondColon = Text(this, "EndSecondColon", 468, 445, QStringLiteral(":"));

  // The output options.
  Label44 = Text(this, "Label44", 518, 161, QStringLiteral("Output Size:"), true);
  ComboBox2 = Place<TComboBox>(this, "ComboBox2", 592, 159, 172, 20);
  ComboBox2->SetItems({"Original Size", "Custom", "Small, 160 x 120", "Medium, 320 x 240", "NTSC, 640 x 480",
                       "NTSC, 648 x 486", "NTSC, 720 x 480", "NTSC D1, 720 x 486", "NTSC D1 Square Pix, 720 x 540",
                       "PAL D1/DV, 720 x 576", "PAL D1/DV Square Pix, 768 x 576", "HDTV, 1280 x 720",
                       "D4, 1440 x 1024", "Cineon Half, 1828 x 1332", "HDTV1, 1920 x 1080", "Film(2k), 2048 x 1536",
                       "D16, 2880 x 2048", "Cineon Full, 3656 x 2664"});
  ComboBox2->SetItemIndex(0);
  Label14 = Text(this, "Label14", 592, 194, QStringLiteral("Width:"));
  pic_width = Place<TSpinEdit>(this, "pic_width", 625, 191, 46, 20);
  pic_width->SetRange(0, 10000);
  Label15 = Text(this, "Label15", 680, 194, QStringLiteral("Height:"));
  pic_height = Place<TSpinEdit>(this, "pic_height", 717, 191, 46, 20);
  pic_height->SetRange(0, 10000);
  CheckBox5 = Place<TCheckBox>(this, "CheckBox5", 593, 224, 173, 18);
  CheckBox5->SetCaption(QStringLiteral("Constrain Proportion"));
  CheckBox5->SetChecked(true);
  Label18 = Text(this, "Label18", 515, 252, QStringLiteral("Interpolation Option for resize:"));
  ComboBox1 = Place<TComboBox>(this, "ComboBox1", 658, 249, 105, 20);
  ComboBox1->SetItems({"Smooth", "Sharpen", "Sawtooth"});
  ComboBox1->SetItemIndex(1);
  IPS = Place<TFloatSpinEdit>(this, "IPS", 521, 308, 46, 20);
  IPS->SetRange(0, 30);
  IPS->SetIncrement(0.5);
  IPS->setValue(1);
  Label6 = Text(this, "Label6", 571, 311, QStringLiteral("Images Per Second."));
  total_info = Text(this, "total_info", 670, 311, QString());
  RadioButton1 = Place<TRadioButton>(this, "RadioButton1", 513, 358, 90, 17);
  RadioButton1->SetCaption(QStringLiteral("General"));
  RadioButton1->SetChecked(true);
  RadioButton2 = Place<TRadioButton>(this, "RadioButton2", 513, 381, 60, 17);
  RadioButton2->SetCaption(QStringLiteral("TV Wall"));
  Label7 = Text(this, "Label7", 577, 382, QStringLiteral("Row:"));
  row_info = Place<TSpinEdit>(this, "row_info", 604, 379, 33, 20);
  row_info->SetRange(1, 10000);
  row_info->setValue(5);
  Label8 = Text(this, "Label8", 639, 382, QStringLiteral("Col:"));
  col_info = Place<TSpinEdit>(this, "col_info", 658, 379, 32, 20);
  col_info->SetRange(1, 10000);
  col_info->setValue(5);
  Label9 = Text(this, "Label9", 692, 382, QStringLiteral("Space:"));
  space_info = Place<TSpinEdit>(this, "space_info", 728, 379, 40, 20);
  space_info->SetRange(0, 10000);
  space_info->setValue(8);
  RUN_BUTTON = Sprite(this, "RUN_BUTTON", "run_button.png", 649, 474, 93, 44, true);

  // Captions followed by a control on the same line.
  const struct {
    TLabel* label;
    int rightLimit;
  } captions[] = {{Label1, 563}, {Label2, 697}, {Label4, 563}, {Label5, 697}, {Label3, 563}, {Label10, 697},
                  {Label44, 592}, {Label14, 625}, {Label15, 717}, {Label18, 658}, {Label6, 670}, {Label7, 604},
                  {Label8, 658}, {Label9, 728}};
  for (const auto& c : captions) FitCaption(c.label, c.rightLimit);

  // The effect.
  Bevel1 = Place<TBevel>(this, "Bevel1", 511, 422, 146, 26);
  Bevel1->hide();  // the background draws the frame; the bevel only marks its place
  for (int tag = 0; tag < 12; ++tag)
    ImageList1.Add(FormImage(QStringLiteral("effect_%1.png").arg(tag, 2, 10, QLatin1Char('0'))));
  effects_Image = Place<TImage>(this, "effects_Image", 526, 426, 20, 20);
  effects_Image->Picture().SetBitmap(ImageList1.GetBitmap(0));
  effects_Image->SetStretch(true);
  Label11 = Text(this, "Label11", 567, 429, QStringLiteral("None"));
  QorButton1 = Sprite(this, "QorButton1", "effects_button.png", 680, 422, 66, 25, true);

  // The window's own buttons.
  HELP_BUTTON = Sprite(this, "HELP_BUTTON", "help_button.png", 7, 496, 67, 21, false);
  ABOUT_BUTTON = Sprite(this, "ABOUT_BUTTON", "about_button.png", 79, 496, 67, 21, false);
  HOME_BUTTON = Sprite(this, "HOME_BUTTON", "home_button.png", 151, 496, 67, 21, false);
  EMAIL_BUTTON = Sprite(this, "EMAIL_BUTTON", "email_button.png", 223, 496, 67, 21, false);
  MIN_BUTTON = Sprite(this, "MIN_BUTTON", "min_button.png", 704, 2, 27, 21, true);
  EXIT_BUTTON = Sprite(this, "EXIT_BUTTON", "exit_button.png", 731, 2, 45, 21, true);
}
