// The main window's components, built in the places of the layout tables (main_form_layout.h).
#include <QIcon>

#include <stdexcept>
#include <string>
#include <string_view>

#include "form_layout.h"
#include "form_pictures.h"
#include "main_form.h"
#include "main_form_layout.h"
#include "ui/cursors.h"
#include "ui/fonts.h"

namespace {

// Each component's name, Left, Top, Width and Height in pixels of the 790 × 530 window. The
// controls that sit inside a panel (display, Image3, Image4) count from that panel, hence their 0,
// 0. work_image starts just right of the 11-pixel start marker and spans 481 - 274 = 207 pixels,
// the markers' travel.
constexpr TComponentPlace kPlaces[] = {
    {"MAIN_IMAGE", 0, 0, 790, 530},
    {"main_button3", 0, 0, 300, 261},
    {"Image5", 0, 0, 32, 32},
    // The video and its preview.
    {"OPEN_BUTTON", 380, 49, 67, 31},
    {"path", 99, 54, 265, 21},
    {"Panel3", 21, 87, 478, 318},
    {"display", 0, 0, 478, 318},
    {"PLAY_BUTTON", 26, 419, 34, 31},
    {"PAUSE_BUTTON", 66, 419, 34, 31},
    {"STOP_BUTTON", 106, 419, 34, 31},
    {"PREV_BUTTON", 146, 419, 34, 31},
    {"NEXT_BUTTON", 186, 419, 34, 31},
    {"CAP_BUTTON", 226, 419, 34, 31},
    // The timeline: the track, the selection bar between the markers, the markers, the Start and
    // End buttons and the six time fields.
    {"Image1", 274, 427, 219, 15},
    {"Image2", 274, 427, 1, 15},
    {"PaintBox1", 274, 427, 219, 15},
    {"work_image", 274 + 11, 415, 481 - 274, 4},
    {"Panel1", 274, 408, 11, 18},
    {"Image3", 0, 0, 11, 18},
    {"Panel2", 481, 408, 11, 18},
    {"Image4", 0, 0, 11, 18},
    {"SpeedButton1", 274, 444, 30, 16},
    {"SpeedButton2", 392, 444, 30, 16},
    {"SH_EDIT", 305, 444, 18, 17},
    {"SM_EDIT", 330, 444, 18, 17},
    {"SS_EDIT", 355, 444, 18, 17},
    {"EH_EDIT", 423, 444, 18, 17},
    {"EM_EDIT", 448, 444, 18, 17},
    {"ES_EDIT", 473, 444, 18, 17},
    // The output options.
    {"ComboBox2", 592, 159, 172, 20},
    {"pic_width", 625, 191, 46, 20},
    {"pic_height", 717, 191, 46, 20},
    {"CheckBox5", 593, 224, 173, 18},
    {"ComboBox1", 658, 249, 105, 20},
    {"IPS", 521, 308, 46, 20},
    {"RadioButton1", 513, 358, 90, 17},
    {"RadioButton2", 513, 381, 60, 17},
    {"row_info", 604, 379, 33, 20},
    {"col_info", 658, 379, 32, 20},
    {"space_info", 728, 379, 40, 20},
    {"RUN_BUTTON", 649, 474, 93, 44},
    // The effect.
    {"Bevel1", 511, 422, 146, 26},
    {"effects_Image", 526, 426, 20, 20},
    {"QorButton1", 680, 422, 66, 25},
    // The window's own buttons.
    {"HELP_BUTTON", 7, 496, 67, 21},
    {"ABOUT_BUTTON", 79, 496, 67, 21},
    {"HOME_BUTTON", 151, 496, 67, 21},
    {"EMAIL_BUTTON", 223, 496, 67, 21},
    {"MIN_BUTTON", 704, 2, 27, 21},
    {"EXIT_BUTTON", 731, 2, 45, 21},
};

// Each label's name, Left, Top and caption, with an optional bold flag that only Label44 raises.
// The value labels (duration_info and the others) start with an empty caption. No size is stored
// here; a label's size comes from its text.
constexpr TCaptionPlace kCaptions[] = {
    // What the video is.
    {"Label1", 515, 78, "Duration:"},
    {"duration_info", 563, 78, ""},
    {"Label2", 635, 78, "Total frames:"},
    {"frame_info", 697, 78, ""},
    {"Label4", 515, 94, "Size:"},
    {"size_info", 563, 94, ""},
    {"Label5", 637, 94, "Frame Rate:"},
    {"fps_info", 697, 94, ""},
    {"Label3", 515, 110, "Aspect:"},
    {"aspect_info", 563, 110, ""},
    {"Label10", 641, 110, "Work Area:"},
    {"work_info", 697, 110, ""},
    // The colons between the time fields.
    {"StartMinuteColon", 325, 445, ":"},
    {"StartSecondColon", 350, 445, ":"},
    {"EndMinuteColon", 443, 445, ":"},
    {"EndSecondColon", 468, 445, ":"},
    // The output options.
    {"Label44", 518, 161, "Output Size:", true},
    {"Label14", 592, 194, "Width:"},
    {"Label15", 680, 194, "Height:"},
    {"Label18", 515, 252, "Interpolation Option for resize:"},
    {"Label6", 571, 311, "Images Per Second."},
    {"total_info", 670, 311, ""},
    {"Label7", 577, 382, "Row:"},
    {"Label8", 639, 382, "Col:"},
    {"Label9", 692, 382, "Space:"},
    {"Label11", 567, 429, "None"},
};

// A linear search of the small table. A name that is missing throws instead of giving a default
// place, so a misspelt name stops the window's creation rather than putting a control at 0, 0.
const TComponentPlace& PlaceOf(std::string_view name) {
  for (const TComponentPlace& p : kPlaces)
    if (name == p.Name) return p;
  throw std::logic_error("the main window's layout has no place for " + std::string(name));
}

// The same search over the captions. It also gives the value labels' Left as the right limit for
// the captions beside them.
const TCaptionPlace& CaptionOf(std::string_view name) {
  for (const TCaptionPlace& c : kCaptions)
    if (name == c.Name) return c;
  throw std::logic_error("the main window's layout has no caption for " + std::string(name));
}

// A control of the layout at its place.
template <class T>
T* Placed(QWidget* parent, const char* name) {
  // The name and the rectangle from the table go together to Place, so a control's object name is
  // always its table key.
  const TComponentPlace& p = PlaceOf(name);
  return Place<T>(parent, name, p.Left, p.Top, p.Width, p.Height);
}

TLabel* Text(QWidget* parent, const char* name) {
  const TCaptionPlace& c = CaptionOf(name);
  // Only the position is set here. A bold entry gets the 8-point sans font in bold, and the other
  // labels keep the font they were created with.
  TLabel* label = new TLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->move(c.Left, c.Top);
  if (c.Bold) label->setFont(ui::SansFont(ui::kEightPointPixels, true));
  label->SetCaption(QString::fromUtf8(c.Caption));
  return label;
}

// A sprite button as the form stores it: picture, place and size, and whether it fades.
TQorButton* Sprite(QWidget* parent, const char* name, const char* picture, bool ani, const QString& hint = QString()) {
  auto* b = Placed<TQorButton>(parent, name);
  b->LoadPicture(FormPicture(QString::fromLatin1(picture)));
  b->SetAni(ani);
  // An empty hint, which is the default, leaves the button without a hint and with hint showing
  // left as it is.
  if (!hint.isEmpty()) {
    b->SetHint(hint);
    b->SetShowHint(true);
  }
  return b;
}

TEdit* TimeField(QWidget* parent, const char* name, bool arial) {
  auto* e = Placed<TEdit>(parent, name);
  e->SetFlat(true);
  // This dynamic property is something a style sheet selector can match, so the flat edits can be
  // styled apart from the other edits.
  e->setProperty("flat", true);
  // Two characters per field, starting at "00", hold the hours, minutes or seconds of a start or
  // end time.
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
  // The room is the distance to the control on the right, less a 2-pixel gap. For example, Label1
  // at 515 beside duration_info at 563 has 46 pixels of room. If the room is zero or less, or the
  // text already fits, the font is not touched.
  int room = rightLimit - label->x() - 2;
  int width = label->sizeHint().width();
  if (room <= 0 || width <= room) return;
  QFont f = label->font();
  // The spacing is tried at 98, 96 and so on down to 88 percent, six tries in all, stopping at the
  // first that fits. A caption that still does not fit stays at 88 %.
  for (int percent = 98; percent >= 88 && label->sizeHint().width() > room; percent -= 2) {
    f.setLetterSpacing(QFont::PercentageSpacing, percent);
    label->setFont(f);
  }
  label->SetAutoSize(true);
}

}  // namespace

void TForm1::CreateComponents() {
  // Qt stacks sibling widgets in the order they are created, so the background, made first, lies
  // beneath every later control.
  MAIN_IMAGE = Placed<TImage>(this, "MAIN_IMAGE");
  MAIN_IMAGE->Picture().Assign(FormPicture(QStringLiteral("main_background.png")));

  // The hidden holders first: nothing is drawn of them.
  main_button3 = Placed<TImage>(this, "main_button3");
  // The message dialog's answer-button cells: only the picture is needed, so the widget stays
  // hidden.
  main_button3->Picture().Assign(FormPicture(QStringLiteral("answer_buttons.png")));
  main_button3->hide();
  // This holder stays hidden and empty between uses; the capture sets a frame on it and clears it
  // again on the way into the work image.
  Image5 = Placed<TImage>(this, "Image5");
  Image5->hide();

  // The video and its preview.
  OPEN_BUTTON = Sprite(this, "OPEN_BUTTON", "open_button.png", true);
  path = Placed<TEdit>(this, "path");
  path->SetFlat(true);
  path->setProperty("flat", true);
  // The path is read-only, so typing cannot change it; RunChoices reads the video path from this
  // text.
  path->SetReadOnly(true);
  Panel3 = Placed<TPanel>(this, "Panel3");
  // The black panel backs the 478 × 318 preview, and display fills it exactly from 0, 0.
  Panel3->SetColor(Qt::black);
  display = Placed<TImage>(Panel3, "display");
  ui::SetCursor(display, ui::TCursor::crHandPoint);

  // The six transport and capture buttons: the loop below stores each new button through its
  // pointer. Each one fades and shows its hint text.
  const struct {
    TQorButton** button;
    const char* name;
    const char* picture;
    const char* hint;
  } transport[] = {
      {&PLAY_BUTTON, "PLAY_BUTTON", "play_button.png", "Play"},
      {&PAUSE_BUTTON, "PAUSE_BUTTON", "pause_button.png", "Pause"},
      {&STOP_BUTTON, "STOP_BUTTON", "stop_button.png", "Stop"},
      {&PREV_BUTTON, "PREV_BUTTON", "prev_button.png", "Previous frame"},
      {&NEXT_BUTTON, "NEXT_BUTTON", "next_button.png", "Next frame"},
      {&CAP_BUTTON, "CAP_BUTTON", "capture_button.png", "Capture"},
  };
  for (const auto& t : transport) *t.button = Sprite(this, t.name, t.picture, true, QString::fromLatin1(t.hint));

  // Each filter is a description and its patterns, separated by "|". FilterIndex counts pairs from
  // 1, so 10 picks the last one, "All Media".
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
  // The timer starts switched off. Once running, the 200 ms interval refreshes the position
  // display five times a second.
  Timer1.SetEnabled(false);
  Timer1.SetInterval(200);

  // What the video is.
  Label1 = Text(this, "Label1");
  duration_info = Text(this, "duration_info");
  Label2 = Text(this, "Label2");
  frame_info = Text(this, "frame_info");
  Label4 = Text(this, "Label4");
  size_info = Text(this, "size_info");
  Label5 = Text(this, "Label5");
  fps_info = Text(this, "fps_info");
  Label3 = Text(this, "Label3");
  aspect_info = Text(this, "aspect_info");
  Label10 = Text(this, "Label10");
  work_info = Text(this, "work_info");
  // The "dim" role is set only on the six caption labels, not on their value labels, so a style
  // sheet can tell the two apart.
  for (TLabel* name : {Label1, Label2, Label4, Label5, Label3, Label10}) name->setProperty("role", "dim");

  // The timeline.
  Image1 = Placed<TImage>(this, "Image1");
  Image1->Picture().Assign(FormPicture(QStringLiteral("track.png")));
  // The track pictures are hidden, so they are never drawn as widgets; PaintBox1 covers the same
  // 219 × 15 rectangle.
  Image1->hide();
  Image2 = Placed<TImage>(this, "Image2");
  Image2->Picture().Assign(FormPicture(QStringLiteral("track_fill.png")));
  Image2->hide();
  PaintBox1 = Placed<TPaintBox>(this, "PaintBox1");
  work_image = Placed<TImage>(this, "work_image");
  work_image->Picture().Assign(FormPicture(QStringLiteral("selection_bar.png")));
  // Stretching lets the bar's picture fill whatever width the bar is given. The bar is hidden at
  // the start.
  work_image->SetStretch(true);
  work_image->hide();
  Panel1 = Placed<TPanel>(this, "Panel1");
  Panel1->SetHint(QStringLiteral("Start"));
  Image3 = Placed<TImage>(Panel1, "Image3");
  Image3->Picture().Assign(FormPicture(QStringLiteral("start_marker.png")));
  // Presses on the marker's picture pass through to Panel1, the panel that carries the Start hint.
  // Image4 is set the same way for End.
  Image3->setAttribute(Qt::WA_TransparentForMouseEvents);
  Panel2 = Placed<TPanel>(this, "Panel2");
  Panel2->SetHint(QStringLiteral("End"));
  Image4 = Placed<TImage>(Panel2, "Image4");
  Image4->Picture().Assign(FormPicture(QStringLiteral("end_marker.png")));
  Image4->setAttribute(Qt::WA_TransparentForMouseEvents);
  SpeedButton1 = Placed<TSpeedButton>(this, "SpeedButton1");
  SpeedButton1->SetCaption(QStringLiteral("Start"));
  SpeedButton1->SetHint(QStringLiteral("Set Start"));
  ui::SetCursor(SpeedButton1, ui::TCursor::crMultiDrag);
  SpeedButton2 = Placed<TSpeedButton>(this, "SpeedButton2");
  SpeedButton2->SetCaption(QStringLiteral("End"));
  SpeedButton2->SetHint(QStringLiteral("Set End"));
  ui::SetCursor(SpeedButton2, ui::TCursor::crMultiDrag);
  // The hour fields take false and keep the window's font; the minute and second fields take true.
  SH_EDIT = TimeField(this, "SH_EDIT", false);
  SM_EDIT = TimeField(this, "SM_EDIT", true);
  SS_EDIT = TimeField(this, "SS_EDIT", true);
  EH_EDIT = TimeField(this, "EH_EDIT", false);
  EM_EDIT = TimeField(this, "EM_EDIT", true);
  ES_EDIT = TimeField(this, "ES_EDIT", true);
  StartMinuteColon = Text(this, "StartMinuteColon");
  StartSecondColon = Text(this, "StartSecondColon");
  EndMinuteColon = Text(this, "EndMinuteColon");
  EndSecondColon = Text(this, "EndSecondColon");

  // The output options.
  Label44 = Text(this, "Label44");
  ComboBox2 = Placed<TComboBox>(this, "ComboBox2");
  ComboBox2->SetItems({"Original Size", "Custom", "Small, 160 x 120", "Medium, 320 x 240", "NTSC, 640 x 480",
                       "NTSC, 648 x 486", "NTSC, 720 x 480", "NTSC D1, 720 x 486", "NTSC D1 Square Pix, 720 x 540",
                       "PAL D1/DV, 720 x 576", "PAL D1/DV Square Pix, 768 x 576", "HDTV, 1280 x 720",
                       "D4, 1440 x 1024", "Cineon Half, 1828 x 1332", "HDTV1, 1920 x 1080", "Film(2k), 2048 x 1536",
                       "D16, 2880 x 2048", "Cineon Full, 3656 x 2664"});
  // Index 0 is "Original Size". The later entries carry their width × height in the text.
  ComboBox2->SetItemIndex(0);
  Label14 = Text(this, "Label14");
  pic_width = Placed<TSpinEdit>(this, "pic_width");
  pic_width->SetRange(0, 10000);
  Label15 = Text(this, "Label15");
  pic_height = Placed<TSpinEdit>(this, "pic_height");
  pic_height->SetRange(0, 10000);
  CheckBox5 = Placed<TCheckBox>(this, "CheckBox5");
  CheckBox5->SetCaption(QStringLiteral("Constrain Proportion"));
  CheckBox5->SetChecked(true);
  Label18 = Text(this, "Label18");
  ComboBox1 = Placed<TComboBox>(this, "ComboBox1");
  ComboBox1->SetItems({"Smooth", "Sharpen", "Sawtooth"});
  // Index 1, "Sharpen", is chosen at first. The index goes through ResampleFilterOfStyle both for
  // a run and for the capture.
  ComboBox1->SetItemIndex(1);
  IPS = Placed<TFloatSpinEdit>(this, "IPS");
  // 0 to 30 images per second in steps of 0.5, starting at 1.
  IPS->SetRange(0, 30);
  IPS->SetIncrement(0.5);
  IPS->setValue(1);
  Label6 = Text(this, "Label6");
  total_info = Text(this, "total_info");
  RadioButton1 = Placed<TRadioButton>(this, "RadioButton1");
  RadioButton1->SetCaption(QStringLiteral("General"));
  // "General" is chosen at first. RunChoices adds a wall layout only while RadioButton2, "TV
  // Wall", is checked.
  RadioButton1->SetChecked(true);
  RadioButton2 = Placed<TRadioButton>(this, "RadioButton2");
  RadioButton2->SetCaption(QStringLiteral("TV Wall"));
  Label7 = Text(this, "Label7");
  row_info = Placed<TSpinEdit>(this, "row_info");
  // Rows and columns are at least 1 and start as a 5 × 5 wall; the spacing starts at 8 and may be
  // 0.
  row_info->SetRange(1, 10000);
  row_info->setValue(5);
  Label8 = Text(this, "Label8");
  col_info = Placed<TSpinEdit>(this, "col_info");
  col_info->SetRange(1, 10000);
  col_info->setValue(5);
  Label9 = Text(this, "Label9");
  space_info = Placed<TSpinEdit>(this, "space_info");
  space_info->SetRange(0, 10000);
  space_info->setValue(8);
  RUN_BUTTON = Sprite(this, "RUN_BUTTON", "run_button.png", true);

  // Captions followed by a control on the same line: they end before it.
  const struct {
    // The right limits are read from the same tables, so moving a control in a table also moves
    // the limit for the caption beside it.
    TLabel* label;
    int rightLimit;
  } captions[] = {{Label1, CaptionOf("duration_info").Left}, {Label2, CaptionOf("frame_info").Left},
                  {Label4, CaptionOf("size_info").Left},     {Label5, CaptionOf("fps_info").Left},
                  {Label3, CaptionOf("aspect_info").Left},   {Label10, CaptionOf("work_info").Left},
                  {Label44, PlaceOf("ComboBox2").Left},      {Label14, PlaceOf("pic_width").Left},
                  {Label15, PlaceOf("pic_height").Left},     {Label18, PlaceOf("ComboBox1").Left},
                  {Label6, CaptionOf("total_info").Left},    {Label7, PlaceOf("row_info").Left},
                  {Label8, PlaceOf("col_info").Left},        {Label9, PlaceOf("space_info").Left}};
  for (const auto& c : captions) FitCaption(c.label, c.rightLimit);

  // The effect.
  Bevel1 = Placed<TBevel>(this, "Bevel1");
  Bevel1->hide();  // the background draws the frame; the bevel only marks its place
  // Twelve icons, effect_00.png to effect_11.png; the tag is zero-padded to two digits, so tag 3
  // loads effect_03.png. ShowChosenEffect picks an icon by the effect's integer value.
  for (int tag = 0; tag < 12; ++tag)
    ImageList1.Add(FormImage(QStringLiteral("effect_%1.png").arg(tag, 2, 10, QLatin1Char('0'))));
  effects_Image = Placed<TImage>(this, "effects_Image");
  // The first icon is shown next to Label11's starting caption, "None".
  effects_Image->Picture().SetBitmap(ImageList1.GetBitmap(0));
  effects_Image->SetStretch(true);
  Label11 = Text(this, "Label11");
  QorButton1 = Sprite(this, "QorButton1", "effects_button.png", true);

  // The window's own buttons.
  HELP_BUTTON = Sprite(this, "HELP_BUTTON", "help_button.png", false);
  ABOUT_BUTTON = Sprite(this, "ABOUT_BUTTON", "about_button.png", false);
  HOME_BUTTON = Sprite(this, "HOME_BUTTON", "home_button.png", false);
  EMAIL_BUTTON = Sprite(this, "EMAIL_BUTTON", "email_button.png", false);
  MIN_BUTTON = Sprite(this, "MIN_BUTTON", "min_button.png", true);
  EXIT_BUTTON = Sprite(this, "EXIT_BUTTON", "exit_button.png", true);
}

// Both tables are exposed read-only as spans over the same arrays the lookups search.
std::span<const TComponentPlace> MainFormPlaces() { return kPlaces; }
std::span<const TCaptionPlace> MainFormCaptions() { return kCaptions; }
