#pragma once
// A conversion run as a value: everything the run takes from the two windows, read once when the
// settings dialog's Run is pressed (TRUN_FORM::ReadPlan). The run reads no window while it goes on,
// so an option changed in the dialog during a run counts from the next run on.
#include <optional>
#include <string>

#include "engine/conversion_names.h"
#include "imaging/frame_effects.h"
#include "imaging/color_ops.h"
#include "imaging/resample.h"

// The animated GIF's three qualities ("Best" is the dialog's default).
enum class TGifQuality { Best, General, Good };

// The depth of a still: bits per sample × samples per pixel 1 × 1, 4 × 1, 8 × 1 and 8 × 3.
enum class TStillDepth { Monochrome, Colors16, Colors256, TrueColor };

// The Windows bitmap's options: black and white (plain or dithered) or a depth.
enum class TBmpOption { BlackWhite, BlackWhiteDithered, Colors16, Colors256, TrueColor };

// The icon's colours: 16, 256 or "16M" (true colour, written at 32 bits per pixel).
enum class TIconColours { Colors16, Colors256, TrueColor };

// The option panels of the still formats. An option that no control chooses is empty: the write
// parameter it would set keeps what the last write left, as every parameter of the work image does.
struct TStillOptions {
  int JpegQuality = 80;
  std::optional<TBmpOption> Bmp;
  std::optional<TStillDepth> TgaDepth;
  bool TgaCompressed = false;
  std::optional<TStillDepth> TiffDepth;
  std::optional<int> TiffCompression;   // ioTIFF_*; empty when the list's text names no item
  std::optional<TIconColours> IconColours;
  std::optional<int> IconSize;          // 16, 32 or 64: the square icon's side
  std::optional<TRGB> IconTransparent;  // pixels of exactly this colour become transparent
};

// The main window's "TV Wall": rows × columns cells of the output size, space pixels apart.
struct TWallLayout {
  int Rows = 1, Columns = 1;
  double Space = 0;
};

struct TConversionPlan {
  TOutputFormat Format = TOutputFormat::None;
  // The typed folder is checked (and made, one level) before anything else; without it the files
  // go beside the video.
  bool ToTypedFolder = false;
  std::string TypedText;    // the folder field as typed
  std::string TypedFolder;  // the folder it names; empty when it names none
  std::string Folder;  // the output folder: empty or ending in a separator
  std::string Base;    // the video's file name without its extension
  int OutputWidth = 0, OutputHeight = 0;
  std::optional<TResampleFilter> Filter;  // empty: a frame of another size is left as it is
  TFrameEffect Effect = TFrameEffect::None;
  double Rate = 1;                        // output images per second, above 0
  std::optional<TWallLayout> Wall;
  TGifQuality GifQuality = TGifQuality::Best;
  int FrameDelay = 5;                     // hundredths of a second
  TStillOptions Still;
};
