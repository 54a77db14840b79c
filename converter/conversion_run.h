#pragma once
// The values of one conversion run, shared by the run's files (conversion*.cpp) and nothing else.
#include <cstdint>
#include <memory>
#include <string>

#include "conversion_names.h"
#include "gdi/bitmap.h"
#include "gif/gif_image.h"
#include "imaging/frame_strip.h"
#include "run_form.h"

struct TRUN_FORM::Run {
  int FormatIndex = -1;
  std::string Extension;  // "gif", "jpg", ...
  bool AnimatedGif = false;   // extension "gif" and format index 0
  bool Wall = false;          // the main window's "TV Wall" layout
  bool SingleFile = false;    // the wall or the animated GIF
  std::string Folder, Base;   // where the output goes and the name it takes after the video
  double CellWidth = 0, CellHeight = 0;  // the main window's output size
  int OutputWidth = 0, OutputHeight = 0; // the same, rounded

  int PassIndex = 0;
  int SkipCount = 0;
  int GaugeCount = 0;
  std::string Name;  // the current pass's output name (kept after the loop)
  std::string Kind;  // its extension in lower case with the dot

  // --- the animated GIF (owned by the run) ------------------------------------------------------
  std::unique_ptr<TGIFImage> Gif;
  std::unique_ptr<TFrameStrip> Strip;  // "Best" without the wall: the frames until the end
  bool Best = false, General = false, Good = false;
  int FrameDelay = 5;

  // --- the TV wall (owned by the run) -------------------------------------------------------------
  std::unique_ptr<TBitmap> WallBitmap;
  TWallGeometry WallGeometry;
  int Rows = 0, Columns = 0;
  int WallX = 0, WallY = 0, WallRow = 1, WallColumn = 1;
};
