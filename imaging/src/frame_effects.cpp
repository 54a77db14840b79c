/*
 * Applies frame effects to previews and to output. Most effects run as a DIB pass: the picture is
 * loaded into a 24-bit DIB, changed and drawn back at (0, 0). Black and white, grey and brighten
 * take their own routes, which differ between preview and output. A preview first shrinks the
 * caller's bitmap to the canvas-fitted size, so its effect works on the smaller picture.
 */
#include "imaging/frame_effects.h"

#include <algorithm>

#include "imaging/color_ops.h"
#include "imaging/fast_fx.h"
#include "imaging/fast_size.h"
#include "imaging/monochrome.h"

namespace {

// The operations that preview and output share: a DIB loaded from the picture, the effect, and the
// DIB drawn back at (0, 0). False for the effects that are not of this kind.
bool ApplyDibEffect(TBitmap& picture, TFrameEffect effect) {
  using enum TFrameEffect;
  // Checked before loading, so other effects cost nothing and leave the picture untouched.
  switch (effect) {
    case Emboss: case Invert: case Blur: case Sharpen: case Noise: case Red: case Green: case Blue: break;
    default: return false;
  }
  TFastDIB dib;
  DibLoadFromBitmap(dib, picture);
  switch (effect) {
    case Emboss: FxEmboss(dib); break;
    case Invert: FxInvert(dib); break;
    case Blur: FxSplitBlur(dib, 3); break;
    case Sharpen: FxSplitSharpen(dib, 1); break;
    case Noise: FxNoise(dib, 50, true); break;
    // Levels of -255 clear a channel, so Red keeps only the red channel.
    case Red: FxChannelLevels(dib, 0, -255, -255); break;
    case Green: FxChannelLevels(dib, -255, 0, -255); break;
    case Blue: FxChannelLevels(dib, -255, -255, 0); break;
    default: break;
  }
  DibDraw(dib, picture, 0, 0);
  return true;
}

void ApplyPreviewEffect(TBitmap& bitmap, TFrameEffect effect) {
  using enum TFrameEffect;
  switch (effect) {
    case BlackWhite: ReduceToBlackWhite(bitmap, 0); return;
    case GrayScale: {
      TFastDIB colour, grey;
      DibLoadFromBitmap(colour, bitmap);
      // The 8-bit grey DIB is drawn back through its colour table.
      FxGrayscale(colour, grey);
      DibDraw(grey, bitmap, 0, 0);
      return;
    }
    case Brighten: {
      // A scratch view of its own: the shared work image may be held by a conversion that is
      // pumping messages while the preview is drawn.
      TImageEnView scratch;
      scratch.IOBitmap().Assign(&bitmap);
      BrightenView(scratch);
      bitmap.Assign(&scratch.IOBitmap());
      return;
    }
    // None lands here, where ApplyDibEffect returns false and the bitmap is unchanged.
    default: ApplyDibEffect(bitmap, effect); return;
  }
}

}  // namespace

TFrameEffect EffectOf(std::string_view caption) {
  // Tags start at 1, so entry 0 never matches; a name's index is cast straight to the effect
  // value.
  for (std::size_t tag = 1; tag < EffectNames.size(); ++tag)
    if (caption == EffectNames[tag]) return static_cast<TFrameEffect>(tag);
  return TFrameEffect::None;
}

TRect FitRectKeepAspect(const TRect& source, const TRect& bounds) {
  const int boundsWidth = bounds.Right - bounds.Left, boundsHeight = bounds.Bottom - bounds.Top;
  // Empty bounds give a zero-size rectangle at their top-left corner.
  if (boundsWidth <= 0 || boundsHeight <= 0) return Rect(bounds.Left, bounds.Top, bounds.Left, bounds.Top);
  const double sourceWidth = static_cast<double>(source.Right) - source.Left;
  const double sourceHeight = static_cast<double>(source.Bottom) - source.Top;
  const double a = sourceWidth / boundsWidth;
  const double b = sourceHeight / boundsHeight;
  TRect r;
  // A degenerate source gives a margin beyond half the bounds (or none at all); held to half, the
  // fitted size stays 0 or more.
  const auto margin = [](double m, int side) { return static_cast<int>(std::clamp<std::int64_t>(RoundHalfEven(m), 0, side / 2)); };
  // The larger ratio decides which side fills the bounds: a 200 x 100 source in 100 x 100 bounds
  // has a = 2 and b = 1, so the margin is (100 - 50) / 2 = 25 and the rectangle runs from 25 to
  // 75.
  if (a >= b) {
    r.Left = bounds.Left;
    r.Right = bounds.Right;
    const int c = a > 0 ? margin((boundsHeight - sourceHeight / a) / 2, boundsHeight) : boundsHeight / 2;
    r.Top = bounds.Top + c;
    r.Bottom = bounds.Bottom - c;
  } else {
    r.Top = bounds.Top;
    r.Bottom = bounds.Bottom;
    const int c = margin((boundsWidth - sourceWidth / b) / 2, boundsWidth);
    r.Left = bounds.Left + c;
    r.Right = bounds.Right - c;
  }
  return r;
}

void DrawFrameWithEffect(TCanvas& canvas, TBitmap& bitmap, TFrameEffect effect) {
  if (static_cast<std::int64_t>(bitmap.Width()) * bitmap.Height() == 0 || !canvas.Target()) return;
  const TRect bounds = Rect(0, 0, canvas.Target()->Width(), canvas.Target()->Height());
  const TRect fitted = FitRectKeepAspect(Rect(0, 0, bitmap.Width(), bitmap.Height()), bounds);
  canvas.Brush.Color = clBlack;
  canvas.FillRect(bounds);
  {
    TFastDIB original, resized;
    DibLoadFromBitmap(original, bitmap);
    DibSetSize(resized, fitted.Width(), fitted.Height(), original.Bpp());
    DibResizeBilinear(original, resized);
    // The caller's bitmap is replaced by the resized picture, so it leaves at the fitted size.
    bitmap.SetSize(resized.Width(), resized.Height());
    DibDraw(resized, bitmap, 0, 0);
  }
  ApplyPreviewEffect(bitmap, effect);
  canvas.Draw(fitted.Left, fitted.Top, bitmap);
}

void ApplyOutputEffect(TImageEnView& view, TFrameEffect effect) {
  TBitmap& work = GetViewIO(view).IOBitmap();
  using enum TFrameEffect;
  switch (effect) {
    case None: return;
    case BlackWhite: ReduceToBlackWhite(work, 0); return;
    // Grey and negative go through the view's processor here, not through the DIB passes the
    // preview uses.
    case GrayScale: GetViewProc(view).MakeGray(); return;
    case Invert: GetViewProc(view).MakeNegative(); return;
    case Brighten: BrightenView(view); return;
    default: ApplyDibEffect(work, effect); return;
  }
}

void BrightenView(TImageEnView& view) {
  // Screens layer 0 over a copy of itself: the copy becomes a new layer, the current layer gets
  // the screen operation, and layers 0 to the new one are merged.
  const int upper = view.AddLayer();
  view.LayerAt(upper).Bitmap().Assign(&view.LayerAt(0).Bitmap());
  view.LayerAt(view.CurrentLayer()).LayerOperation = ielScreen;
  view.MergeLayers(0, upper);
}
