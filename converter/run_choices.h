#pragma once
// What the main window hands a conversion run: the opened video and the output chosen for it on
// the window's right-hand side. Plain values, taken from the window's controls in one place
// (TForm1::RunChoices) when the settings dialog's Run is pressed; the dialog adds its own fields
// and makes the run's plan of both (TRUN_FORM::ReadPlan), so the plan can be made without a window.
#include <optional>
#include <string>

#include "engine/conversion_plan.h"
#include "imaging/frame_effects.h"
#include "imaging/resample.h"

struct TRunChoices {
  std::string VideoPath;                  // the opened video's file name, as the window shows it
  int OutputWidth = 0, OutputHeight = 0;
  std::optional<TResampleFilter> Filter;  // the resample style's; empty for a style outside the list
  TFrameEffect Effect = TFrameEffect::None;
  double Rate = 1;                        // output images per second
  std::optional<TWallLayout> Wall;        // only when "TV Wall" is the chosen layout
};
