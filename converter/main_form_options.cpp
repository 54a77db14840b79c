// The output options: the size presets and the coupled width and height, the resample style, the
// images per second, the TV-wall layout, and Run.
#include <array>

#include "frame_grid.h"
#include "gdi/types.h"
#include "main_form.h"
#include "run_form.h"
#include "session_state.h"
#include "time_text.h"
#include "ui/cursors.h"

namespace {

// The output options keep the session's output size, aspect lock, frame total and wall choice in
// step with their controls. While the lock is on, an edit of one size field writes the other
// through the stored aspect, and SizeCoupling stops that write from coupling back. A size preset
// writes both fields with the lock off, then CheckBox5Click restores the lock from the check box
// and takes the new ratio from the fields. Run seeks to the selection's start, repaints the
// timeline and then shows the run dialog modally.
struct TPresetSize {
  int width, height;
};

// Items 2 to 17 of the size list; 0 is the video's own size and 1 "Custom".
constexpr std::array<TPresetSize, 16> kPresetSizes = {{{160, 120},
                                                       {320, 240},
                                                       {640, 480},
                                                       {648, 486},
                                                       {720, 480},
                                                       {720, 486},
                                                       {720, 540},
                                                       {720, 576},
                                                       {768, 576},
                                                       {1280, 720},
                                                       {1440, 1024},
                                                       {1828, 1332},
                                                       {1920, 1080},
                                                       {2048, 1536},
                                                       {2880, 2048},
                                                       {3656, 2664}}};

// A size field's text as a whole number; 0 when it is none.
int SizeNumber(const TSpinEdit* field) {
  bool ok = false;
  // Spaces around the number are ignored; an empty or non-numeric text gives 0, so the coupled
  // field is then written as 0.
  const int v = field->Text().trimmed().toInt(&ok);
  return ok ? v : 0;
}

}  // namespace

void TForm1::BindOptionHandlers() {
  CheckBox5->OnClick = [this](QObject* s) { CheckBox5Click(s); };
  pic_width->OnChange = [this](QObject* s) { pic_widthChange(s); };
  pic_height->OnChange = [this](QObject* s) { pic_heightChange(s); };
  // Both size fields share one key-down and one key-press handler, and each keystroke switches the
  // preset list to item 1.
  for (TSpinEdit* field : {pic_width, pic_height}) {
    field->OnKeyDown = [this](QObject* s, ui::TKey& k, ui::TShiftState sh) { pic_widthEditKeyDown(s, k, sh); };
    field->OnKeyPress = [this](QObject* s, QChar& k) { pic_widthEditKeyPress(s, k); };
  }
  ComboBox2->OnChange = [this](QObject* s) { ComboBox2Change(s); };
  IPS->OnChange = [this](QObject* s) { IPSChange(s); };
  row_info->OnChange = [this](QObject* s) { row_infoChange(s); };
  col_info->OnChange = [this](QObject* s) { col_infoChange(s); };
  space_info->OnChange = [this](QObject* s) { space_infoChange(s); };
  RUN_BUTTON->OnClick = [this](QObject* s) { RUN_BUTTONClick(s); };
}

void TForm1::CheckBox5Click(QObject*) {
  TConverterSession& s = Session;
  if (CheckBox5->Checked()) {
    s.Video.KeepAspect = true;
    if (pic_height->Value() != 0) {
      // For fields of 640 and 480 the aspect is 1.333… and the caption shows its ratio text. A
      // height of 0 leaves the lock on but keeps the old aspect and caption.
      s.Video.OutputAspect = static_cast<double>(pic_width->Value()) / pic_height->Value();
      CheckBox5->SetCaption(QStringLiteral("  Constrain Proportion  ") + RatioText(s.Video.OutputAspect) +
                            QStringLiteral(" : 1"));
    }
  } else {
    s.Video.KeepAspect = false;
    CheckBox5->SetCaption(QStringLiteral("  Constrain Proportion"));
  }
}

void TForm1::pic_widthChange(QObject*) {
  const TConverterSession& s = Session;
  // Writing the other field fires its change handler; without this guard that handler would write
  // this field back, and rounding could make the two drift.
  if (!s.Video.KeepAspect || SizeCoupling) return;
  const int w = SizeNumber(pic_width);
  if (s.Video.OutputAspect == 0.0) return;
  SizeCoupling = true;
  // With an aspect of 4:3, a width of 640 gives a height of 640 / 1.333… = 480.
  pic_height->SetText(QString::number(RoundHalfEven(w / s.Video.OutputAspect)));
  SizeCoupling = false;
}

void TForm1::pic_heightChange(QObject*) {
  const TConverterSession& s = Session;
  if (!s.Video.KeepAspect || SizeCoupling) return;
  const int h = SizeNumber(pic_height);
  SizeCoupling = true;
  // No zero check is needed here: a zero aspect only yields a width of 0.
  pic_width->SetText(QString::number(RoundHalfEven(h * s.Video.OutputAspect)));
  SizeCoupling = false;
}

void TForm1::pic_widthEditKeyDown(QObject*, ui::TKey&, ui::TShiftState) { ComboBox2->SetItemIndex(1); }

void TForm1::pic_widthEditKeyPress(QObject*, QChar&) { ComboBox2->SetItemIndex(1); }

void TForm1::ComboBox2Change(QObject*) {
  TConverterSession& s = Session;
  s.Video.KeepAspect = false;  // the two writes below must not couple
  const int item = ComboBox2->ItemIndex();
  if (item == 0) {
    pic_width->SetValue(s.Video.VideoWidth);
    pic_height->SetValue(s.Video.VideoHeight);
  } else if (item >= 2 && item < 2 + static_cast<int>(kPresetSizes.size())) {
    pic_width->SetValue(kPresetSizes[item - 2].width);
    pic_height->SetValue(kPresetSizes[item - 2].height);
  }
  // Turns the lock back on if the box is checked, with the aspect taken from the sizes just
  // written.
  CheckBox5Click(CheckBox5);
}

void TForm1::IPSChange(QObject*) {
  TConverterSession& s = Session;
  // The range is held in microseconds. A range of 0 to 10,000,000 at 25 images per second gives 10
  // s and 250 frames.
  s.Video.SelectionSeconds = static_cast<double>(s.Video.RangeEnd) / 1000000.0 - static_cast<double>(s.Video.RangeStart) / 1000000.0;
  s.Video.OutputFrameCount = static_cast<std::int32_t>(RoundHalfEven(s.Video.SelectionSeconds * IPS->Value()));
  total_info->SetCaption(QStringLiteral("Total:") + QString::number(s.Video.OutputFrameCount) + QStringLiteral(" Frames."));
}

// A change to any wall value selects the second radio button.
void TForm1::row_infoChange(QObject*) { RadioButton2->SetChecked(true); }
void TForm1::col_infoChange(QObject*) { RadioButton2->SetChecked(true); }
void TForm1::space_infoChange(QObject*) { RadioButton2->SetChecked(true); }

void TForm1::RUN_BUTTONClick(QObject*) {
  TConverterSession& s = Session;
  // Nothing runs without a file path or with zero images per second.
  if (path->Text().isEmpty() || IPS->Value() == 0) return;
  ui::SetCursor(this, ui::TCursor::crHourGlass);
  SeekVideoTo(s.Video.RangeStart);
  // The frame index follows the seek, so the timeline paints the range's start.
  s.Video.PositionState.CurrentFrame = FrameOfTime(s.Video.RangeStart, s.Video.PositionState.FrameRate);
  PaintBox1Paint(PaintBox1);
  SetTimeFields(true, s.Video.RangeStart);
  ui::SetCursor(this, ui::TCursor::crDefault);
  // The conversion runs from the settings dialog and samples the range from the frame just reached.
  if (s.Windows.RUN_FORM) s.Windows.RUN_FORM->ShowModal(this);
}
