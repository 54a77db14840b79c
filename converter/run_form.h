#pragma once
// TRUN_FORM, the conversion settings dialog: where the output goes, in which format and with which
// options, the progress of the run and its stop button. The main window's Run shows it modally;
// its own Run button runs the conversion (RunConversion) inside its click handler and then stores
// the folder choice, the folder and the format in "Setup.ini". The class is one form; its parts
// live in one file per concern:
//   run_form.cpp            the components, the option panels and their handlers, "Setup.ini"
//   run_form_plan.cpp       the plan of a run, read from this dialog and the main window's choices
//   run_form_run.cpp        RunConversion: the plan handed to the run, with this dialog as its host
// The run itself (engine/: conversion_run.*, conversion_outputs/) knows no window and no Qt.
#include <QColor>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include "controls/qor_button.h"
#include "engine/conversion_names.h"
#include "engine/conversion_plan.h"
#include "engine/conversion_tally.h"
#include "engine/conversion_video.h"
#include "message_dialog.h"
#include "run_choices.h"
#include "ui/buttons.h"
#include "ui/color_dialog.h"
#include "ui/combo_box.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/gauge.h"
#include "ui/group_box.h"
#include "ui/image.h"
#include "ui/label.h"

class QButtonGroup;
struct TConverterSession;

class TRUN_FORM : public TForm {
public:
  // session: the program's one session; it and its main window and message dialog must outlive
  // the dialog.
  explicit TRUN_FORM(TConverterSession& session);
  ~TRUN_FORM() override;

  TConverterSession& Session;

  TImage* Image1;
  TLabel* Label1;
  TRadioButton* RadioButton1;
  TRadioButton* RadioButton2;
  TEdit* Edit1;
  TQorButton* openfolderbutton;
  TImage* MAIN_BUTTON5;
  TLabel* Label2;
  TLabel* Label3;
  TComboBox* ComboBox1;
  TLabel* Label4;
  TGauge* Gauge1;
  TQorButton* QorButton1;
  TQorButton* QorButton2;
  ui::TColorDialog ColorDialog1{this};

  // --- "Animation GIF" ----------------------------------------------------------------------------
  TGroupBox* gif_setup;
  TComboBox* ani_delay1;
  TEdit* ani_delay;
  TRadioButton* RadioButton4;  // "General"
  TRadioButton* RadioButton5;  // "Good"
  TRadioButton* RadioButton3;  // "Best"
  // --- "JPEG" -------------------------------------------------------------------------------------
  TGroupBox* jpeg_setup;
  TTrackBar* jpeg_quality;
  TLabel* Label8;
  // --- "Windows Bitmap" ---------------------------------------------------------------------------
  TGroupBox* bmp_setup;
  TRadioButton* bmp_bw;
  TRadioButton* bmp_bw1;
  TRadioButton* bmp_16;
  TRadioButton* bmp_256;
  TRadioButton* bmp_24;
  // --- "Targa" ------------------------------------------------------------------------------------
  TGroupBox* tga_setup;
  TCheckBox* tga_comession;
  TRadioButton* tga_bw;
  TRadioButton* tga_256;
  TRadioButton* tga_24;
  // --- "TIFF" -------------------------------------------------------------------------------------
  TGroupBox* TIF_SETUP;
  TComboBox* TIF_COMBOBOX1;
  TRadioButton* TIF_BW;
  TRadioButton* TIF_256;
  TRadioButton* TIF_24;
  // --- "Windows Icon" -----------------------------------------------------------------------------
  TGroupBox* ICO_SETUP;
  TCheckBox* ico_tc;
  TShape* ico_c;
  TRadioButton* ico_size_16;
  TRadioButton* ico_size_32;
  TRadioButton* ico_size_64;
  TRadioButton* ico_16;
  TRadioButton* ico_256;
  TRadioButton* ico_32;

  // --- handlers -----------------------------------------------------------------------------------
  void FormCreate();
  void FormShow();
  void FormActivate();
  void Image1MouseDown(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void RadioButton1Click(QObject* sender);
  void RadioButton2Click(QObject* sender);
  void Edit1Click(QObject* sender);
  void openfolderbuttonClick(QObject* sender);
  void ComboBox1Change(QObject* sender);
  void ani_delay1Select(QObject* sender);
  void ani_delayKeyPress(QObject* sender, QChar& key);
  void jpeg_qualityChange(QObject* sender);
  void ico_cMouseDown(QObject* sender, ui::TMouseButton button, ui::TShiftState shift, int x, int y);
  void QorButton1Click(QObject* sender);
  void QorButton2Click(QObject* sender);

  // The conversion of the selected stretch into the chosen output. [run_form_run.cpp]
  void RunConversion();
  // What a run takes of this dialog and the main window, read at once. [run_form_plan.cpp]
  TConversionPlan ReadPlan() const;
  // The plan of the main window's choices and this dialog's own fields; it reads no other window.
  TConversionPlan ReadPlan(const TRunChoices& choices) const;

  // What the last run did, for the caller and the tests: files written, frames or files that
  // could not be written (with the first reason), passes skipped at the overwrite question, frames
  // missing from a single file that was written.
  TConversionTally LastTally;

  // Where the frames come from: the main window's probe and seek unless a test puts in its own.
  void SetVideo(std::unique_ptr<TConversionVideo> video) { video_ = std::move(video); }
  TConversionVideo& Video();

  // The panel of each format index (nullptr for the formats without options).
  TGroupBox* PanelOf(int formatIndex) const;
  // The file name of "Setup.ini" in the program folder; empty when that folder is not known.
  std::string SettingsFile() const;

protected:
  // Edit1's click.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void CreateComponents();
  void BindHandlers();
  void ShowPanelOf(int formatIndex);
  TAnswer Ask(TMessageMode mode, const QString& text, const QString& hint = {});
  // Stores the three keys after a run; a failed store is reported, the dialog closes all the same.
  void StoreSettings();

  // What the run asks of the dialog. [run_form_run.cpp]
  class Host;

  std::unique_ptr<TConversionVideo> video_;
  QButtonGroup* folderGroup_ = nullptr;
  QButtonGroup* icoSizeGroup_ = nullptr;
  QButtonGroup* icoColorGroup_ = nullptr;
};
