#pragma once
// TForm1, the converter's main window: a borderless 790 × 530 picture with rounded corners that
// holds the video preview, the transport buttons, the timeline, the information labels and the
// output options. The class is one form, but its handlers live in one file per concern:
//   main_form_layout.cpp    the components and their places
//   main_form_window.cpp    creation, showing, closing, dragging, keys, the link and window buttons
//   main_form_video.cpp     the video session (open, play, pause, stop, steps, seeking)
//   main_form_timeline.cpp  the timeline and the range selection
// and the later concerns (options, effects, capture, conversion) join in files of their own.
#include <memory>

#include "controls/qor_button.h"
#include "controls/qor_image.h"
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
class TBitmap;
struct TConverterSession;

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
  ui::TOpenDialog OpenDialog1;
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

  // --- handlers: the video session ----------------------------------------------------------------
  virtual void PLAY_BUTTONClick(QObject* sender);
  virtual void PAUSE_BUTTONClick(QObject* sender);

  // --- the timeline's mouse hook ------------------------------------------------------------------
  void TimelineMouseHook(const ui::TMouseHookStruct& message);

private:
  void CreateComponents();
  void BindHandlers();
  // Ends the loops that pump messages (playback, a seek's catch-up) through their own flags, so
  // that none of them touches the probe or the bitmaps once the window is gone.
  void StopRunningLoops();
  void ReleaseSessionObjects();

public:
  // --- the conversion's work image: hidden, owned for the whole run of the program; its write
  // parameters persist between writes (the conversion and the capture share them) ---------------
  TImageEnView save_image;
};
