#pragma once
// TForm1, the converter's main window: a borderless 790 × 530 picture with rounded corners that
// holds the video preview, the transport buttons, the timeline, the information labels and the
// output options. The class is one form, but its handlers live in one file per concern:
//   main_form_layout.cpp    the components and their places
//   main_form_window.cpp    creation, showing, closing, dragging, keys, the link and window buttons
//   main_form_video.cpp     the video session (open, play, pause, stop, steps, seeking)
//   main_form_timeline.cpp  the timeline and the range selection
//   main_form_options.cpp   the output size, the resample style, the rate, the TV wall and Run
// and the later concerns (effects, capture, conversion) join in files of their own.
#include <cstdint>
#include <memory>

#include "controls/qor_button.h"
#include "controls/qor_image.h"
#include "effect_catalogue.h"
#include "gdi/bitmap.h"
#include "imaging/image_view.h"
#include "ui/application.h"
#include "ui/buttons.h"
#include "ui/combo_box.h"
#include "ui/dialogs.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/image_list.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/spin_edit.h"
#include "ui/timer.h"

class TAVProbe;
struct TConverterSession;
struct TRunChoices;

class TForm1 : public TForm {
public:
  // session: the program's one session; it must outlive the window.
  explicit TForm1(TConverterSession& session);
  ~TForm1() override;

  TConverterSession& Session;

  // --- the window -------------------------------------------------------------------------------
  TImage* MAIN_IMAGE;
  TQorButton* MIN_BUTTON;
  TQorButton* EXIT_BUTTON;
  TQorButton* HELP_BUTTON;
  TQorButton* ABOUT_BUTTON;
  TQorButton* HOME_BUTTON;
  TQorButton* EMAIL_BUTTON;

  // --- the video and its preview ----------------------------------------------------------------
  TQorButton* OPEN_BUTTON;
  TEdit* path;
  TPanel* Panel3;
  TImage* display;
  TQorButton* PLAY_BUTTON;
  TQorButton* PAUSE_BUTTON;
  TQorButton* STOP_BUTTON;
  TQorButton* PREV_BUTTON;
  TQorButton* NEXT_BUTTON;
  TQorButton* CAP_BUTTON;
  ui::TOpenDialog OpenDialog1{this};
  TTimer Timer1;  // the position display while playing

  // --- what the video is --------------------------------------------------------------------------
  TLabel* Label1;
  TLabel* duration_info;
  TLabel* Label2;
  TLabel* frame_info;
  TLabel* Label4;
  TLabel* size_info;
  TLabel* Label5;
  TLabel* fps_info;
  TLabel* Label3;
  TLabel* aspect_info;
  TLabel* Label10;
  TLabel* work_info;

  // --- the timeline -------------------------------------------------------------------------------
  TPaintBox* PaintBox1;
  TPanel* Panel1;
  TImage* Image3;
  TPanel* Panel2;
  TImage* Image4;
  TImage* work_image;
  TSpeedButton* SpeedButton1;
  TSpeedButton* SpeedButton2;
  TEdit* SH_EDIT;
  TEdit* SM_EDIT;
  TEdit* SS_EDIT;
  TEdit* EH_EDIT;
  TEdit* EM_EDIT;
  TEdit* ES_EDIT;
  TLabel* StartMinuteColon;
  TLabel* StartSecondColon;
  TLabel* EndMinuteColon;
  TLabel* EndSecondColon;
  TImage* Image1;  // hidden: the track's background
  TImage* Image2;  // hidden: one filled column of the track

  // --- the output options -------------------------------------------------------------------------
  TLabel* Label44;
  TComboBox* ComboBox2;
  TLabel* Label14;
  TSpinEdit* pic_width;
  TLabel* Label15;
  TSpinEdit* pic_height;
  TCheckBox* CheckBox5;
  TLabel* Label18;
  TComboBox* ComboBox1;
  TFloatSpinEdit* IPS;
  TLabel* Label6;
  TLabel* total_info;
  TRadioButton* RadioButton1;
  TRadioButton* RadioButton2;
  TLabel* Label7;
  TSpinEdit* row_info;
  TLabel* Label8;
  TSpinEdit* col_info;
  TLabel* Label9;
  TSpinEdit* space_info;
  TQorButton* RUN_BUTTON;

  // --- the effect -------------------------------------------------------------------------------
  TBevel* Bevel1;
  TImage* effects_Image;
  TLabel* Label11;  // its caption is the chosen effect
  TQorButton* QorButton1;
  TImageList ImageList1{32, 32};

  // --- hidden holders ---------------------------------------------------------------------------
  TImage* main_button3;  // the message dialog's answer-button cells
  TImage* Image5;        // a scratch holder for a frame on its way to the work image

  // --- owned for the whole run; released when the window is destroyed ---------------------------
  std::unique_ptr<TAVProbe> Probe;
  std::unique_ptr<TBitmap> FrameBitmap;
  // The frame the preview shows, at the video's own size, and its time stamp (-1 before the
  // video's first): what the capture saves and Previous steps back from. The probe's picture, stamp
  // and decoded flag are those of its last decode: one at the video's end clears the stamp and the
  // flag while the frame before stays on screen, and a conversion decodes on past the frame shown.
  struct TShownFrame {
    TBitmap Picture;
    std::int64_t Pts = -1;
  } Shown;

  // --- handlers: the window ---------------------------------------------------------------------
  void FormCreate();
  void FormShow();
  void FormCloseQuery(bool& canClose);
  void MAIN_IMAGEMouseDown(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void FormKeyDown(ui::TKey& key, ui::TShiftState shift);
  void FormKeyUp(ui::TKey& key, ui::TShiftState shift);
  void displayClick(QObject* sender);
  void EXIT_BUTTONClick(QObject* sender);
  void MIN_BUTTONClick(QObject* sender);
  void ABOUT_BUTTONClick(QObject* sender);
  void HELP_BUTTONClick(QObject* sender);
  void HOME_BUTTONClick(QObject* sender);
  void EMAIL_BUTTONClick(QObject* sender);

  // --- the video session ---------------------------------------------------------------------------
  // The picture the preview shows (478 × 318, the size of display); frames are fitted into it.
  std::unique_ptr<TBitmap> DisplayBitmap;
  // Runs every due handler until the milliseconds have passed (at least once), sleeping between
  // pumps (ui::PumpFor).
  void WaitPumping(std::int32_t milliseconds);
  // Decodes the next frame and shows it in the preview; a decode that delivers nothing changes nothing.
  void ShowNextFrame();
  // Seeks backward to the key frame before target, decodes forward to it and shows the frame reached;
  // false only when the user gave the seek up with Escape (or the window is closing).
  bool SeekVideoTo(std::int64_t target);
  // Writes the three start (or end) time fields from a time, with UpdatingEdits raised around the
  // writes.
  void SetTimeFields(bool startGroup, std::int64_t time);
  void OPEN_BUTTONClick(QObject* sender);
  virtual void PLAY_BUTTONClick(QObject* sender);
  virtual void PAUSE_BUTTONClick(QObject* sender);
  void STOP_BUTTONClick(QObject* sender);
  void PREV_BUTTONClick(QObject* sender);
  void NEXT_BUTTONClick(QObject* sender);
  void Timer1Timer();

  // --- the timeline ---------------------------------------------------------------------------------
  void RefreshSelectionTotals();
  void PaintBox1Paint(QObject* sender);
  void PaintBox1MouseDown(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void TimelineMouseHook(const ui::TMouseHookStruct& message);
  void SpeedButton1Click(QObject* sender);
  void SpeedButton2Click(QObject* sender);
  void SH_EDITChange(QObject* sender);
  void SM_EDITChange(QObject* sender);
  void SS_EDITChange(QObject* sender);
  void EH_EDITChange(QObject* sender);
  void EM_EDITChange(QObject* sender);
  void ES_EDITChange(QObject* sender);
  // Places the selection bar between the two markers again.
  void PlaceSelectionBar();

  // --- the output options ---------------------------------------------------------------------------
  void CheckBox5Click(QObject* sender);
  void pic_widthChange(QObject* sender);
  void pic_heightChange(QObject* sender);
  void pic_widthEditKeyDown(QObject* sender, ui::TKey& key, ui::TShiftState shift);
  void pic_widthEditKeyPress(QObject* sender, QChar& key);
  void ComboBox2Change(QObject* sender);
  void IPSChange(QObject* sender);
  void row_infoChange(QObject* sender);
  void col_infoChange(QObject* sender);
  void space_infoChange(QObject* sender);
  void RUN_BUTTONClick(QObject* sender);
  // What a conversion run takes of this window, read at once when the settings dialog's Run is
  // pressed: the opened video, the output size, resample style, effect, rate and layout.
  // [main_form_choices.cpp]
  TRunChoices RunChoices() const;

  // --- the effect panel and the capture ---------------------------------------------------------
  ui::TSaveDialog SaveDialog1{this};  // the capture's save dialog: 15 formats, TIFF chosen at first
  void QorButton1Click(QObject* sender);  // opens the effect panel
  void CAP_BUTTONClick(QObject* sender);
  // The preview drawn anew from the frame last decoded, fitted and with the chosen effect (the
  // frame bitmap keeps that picture); before any frame was decoded it is left as it is.
  void PaintPreview();
  // The effect that Label11 names, and the label and icon showing a newly chosen one.
  TFrameEffect ChosenEffect() const;
  void ShowChosenEffect(TFrameEffect effect);

private:
  void SetUpEffectPanelAndCapture();
  void CreateComponents();
  void BindHandlers();
  void BindVideoHandlers();
  void BindTimelineHandlers();
  void BindOptionHandlers();
  // The window without a video: the six transport and capture buttons disabled, the information
  // labels emptied, nothing on the track.
  void ShowNoVideo();
  // The shared body of the six time fields' change handlers.
  void TimeFieldChange(TEdit* field, bool startGroup);
  // True while one size field's coupling writes the other: the partner's coupling then leaves the
  // field being edited alone, so a typed value is never moved by a rounded round trip.
  bool SizeCoupling = false;
  // Ends the loops that pump messages (playback, a seek's catch-up) through their own flags, so
  // that none of them touches the probe or the bitmaps once the window is gone.
  void StopRunningLoops();
  void ReleaseSessionObjects();

public:
  // --- the conversion's work image: hidden, owned for the whole run of the program; its write
  // parameters persist between writes (the conversion and the capture share them) ---------------
  TImageEnView save_image;
};
