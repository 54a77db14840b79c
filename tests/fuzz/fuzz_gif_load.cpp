// libFuzzer target: arbitrary bytes into TGIFImage::LoadFromStream under lowered limits; what loaded
// is played through the animation painter on a small canvas (on a clock whose waits pass at once),
// written back, and read again. Loading, painting and saving may fail with the codec's or the
// platform's exceptions; anything else (another exception, a crash, a sanitizer report, a leak) is a
// finding, and so is a saved file that does not read back as the frames that were saved.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "fuzz_seeds.h"
#include "gdi/bitmap.h"
#include "gdi/exceptions.h"
#include "gdi/stream.h"
#include "gdi/threading.h"
#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"

namespace {

// Lowered limits, as a program reading untrusted files would set them: a hostile size is refused
// before anything is allocated for it, and the run spends its time in the parser rather than in
// filling buffers (64 Ki pixels per frame, 256 KiB per image, edges of 16384).
constexpr TGIFLimits kFuzzLimits{16384, std::int64_t{1} << 16, std::int64_t{1} << 18};

// Painting and writing back cost time in proportion to the pixels; past these the run would
// measure the renderer's and the encoder's speed, which the benchmarks do. The painter has no path
// that 64 x 64 pixels lack; the encoder fills its string table and starts it again only past some
// 4,000 pixels, so the round trip takes images up to 128 x 128.
constexpr std::int64_t kPaintPixelLimit = std::int64_t{1} << 12;
constexpr std::int64_t kRewritePixelLimit = std::int64_t{1} << 14;

// Frames are played at twenty times their speed: the waits pass at once either way, but each wait
// is cut into slices of 100 ms, and the message handling between them would take most of the run.
constexpr int kPlaybackSpeed = 2000;

// The painter's waits between frames pass at once.
class TInstantClock final : public TClock {
public:
  std::int64_t Milliseconds() override { return now_; }
  void Sleep(std::uint32_t ms) override { now_ += ms; }
  bool WaitUntil(std::condition_variable&, std::unique_lock<std::mutex>&, std::uint32_t timeoutMs,
                 const std::function<bool()>& ready) override {
    // Only a threaded painter waits without a limit, and this target plays on its own thread.
    if (timeoutMs != INFINITE) now_ += timeoutMs;
    return ready();
  }

private:
  std::int64_t now_ = 0;
};

class TScopedClock {
public:
  explicit TScopedClock(TClock& clock) : previous_(SetActiveClock(&clock)) {}
  ~TScopedClock() { SetActiveClock(previous_ == &SystemClock() ? nullptr : previous_); }
  TScopedClock(const TScopedClock&) = delete;
  TScopedClock& operator=(const TScopedClock&) = delete;

private:
  TClock* previous_;
};

bool LoadInto(TGIFImage& image, const std::uint8_t* data, std::size_t size) {
  TMemoryStream input;
  if (size > 0) input.Write(data, static_cast<std::int64_t>(size));
  input.SetPosition(0);
  try {
    image.LoadFromStream(input);
    return true;
  } catch (const Exception&) {
    // Refused with a fixed text: the expected end for damaged data. Frames read before stay.
    return false;
  }
}

std::int64_t PixelsOf(const TGIFImage& image) {
  std::int64_t pixels = 0;
  for (int i = 0; i < image.FrameList().ItemCount(); ++i) pixels += image.FrameList().FrameAt(i)->PixelDataSize();
  return pixels;
}

// Every frame once through the painter on the caller's thread (an image of one frame is drawn
// directly, as DrawImage does), onto a canvas no larger than 64 x 64: frames are scaled into it.
// The draw options come from the input's length, so the corpus reaches each of them.
void PaintEveryFrame(TGIFImage& image, std::size_t size) {
  if (image.Empty()) return;
  const int width = std::clamp(image.Width(), 1, 64), height = std::clamp(image.Height(), 1, 64);
  TBitmap canvas(width, height, pf24bit);
  static constexpr TGIFDrawOptions kVariants[] = {DrawNone, DrawTransparent, DrawWipeAtFirstFrame | DrawTransparent,
                                                  DrawTiled | DrawWipeAtFirstFrame};
  image.DrawFlags = DrawAnimated | DrawOnTarget | kVariants[size % 4];
  image.PlaybackSpeed = kPlaybackSpeed;
  try {
    image.DrawImage(canvas.Canvas(), Rect(0, 0, width, height));
  } catch (const Exception&) {
    // A frame that cannot be rendered (indices beyond every table, no palette) is refused.
  }
}

// The frames that hold pixels: an image-less frame writes only its extensions, which the next
// reading gives to the frame after them.
std::vector<TGIFSubImage*> FramesWithPixels(TGIFImage& image) {
  std::vector<TGIFSubImage*> frames;
  for (int i = 0; i < image.FrameList().ItemCount(); ++i)
    if (!image.FrameList().FrameAt(i)->IsEmpty()) frames.push_back(image.FrameList().FrameAt(i));
  return frames;
}

std::vector<TColor> ColorsOf(TGIFColorMap& table) {
  std::vector<TColor> colors;
  for (int i = 0; i < table.ColorCount(); ++i) colors.push_back(table.ColorAt(i));
  return colors;
}

// The labels, not the classes: which class reads an application extension depends on its
// identifier and on its first data sub-block, and a looping extension written back keeps only its
// loop data (a block of size 10 is written with size 11, as a standard one).
std::vector<std::uint8_t> ExtensionLabels(TGIFSubImage& frame) {
  std::vector<std::uint8_t> labels;
  for (int e = 0; e < frame.FrameExtensions().ItemCount(); ++e)
    labels.push_back(frame.FrameExtensions().ExtensionAt(e)->ExtensionLabel());
  return labels;
}

void ExpectSameFrames(TGIFImage& saved, TGIFImage& read) {
  FUZZ_CHECK(read.Width() == saved.Width() && read.Height() == saved.Height(), "screen size changed");
  FUZZ_CHECK(ColorsOf(read.GlobalColorTable()) == ColorsOf(saved.GlobalColorTable()), "global table changed");
  const std::vector<TGIFSubImage*> before = FramesWithPixels(saved), after = FramesWithPixels(read);
  FUZZ_CHECK(before.size() == after.size(), "frame count changed");
  const bool everyFrameHasPixels = static_cast<int>(before.size()) == saved.FrameList().ItemCount();
  for (std::size_t i = 0; i < before.size(); ++i) {
    TGIFSubImage& a = *before[i];
    TGIFSubImage& b = *after[i];
    FUZZ_CHECK(a.FrameRect() == b.FrameRect(), "frame bounds changed");
    FUZZ_CHECK(a.IsInterlaced() == b.IsInterlaced(), "interlace changed");
    FUZZ_CHECK(ColorsOf(a.LocalColorTable()) == ColorsOf(b.LocalColorTable()), "local table changed");
    FUZZ_CHECK(std::equal(a.PixelData(), a.PixelData() + a.PixelDataSize(), b.PixelData(), b.PixelData() + b.PixelDataSize()),
               "pixels changed");
    if (everyFrameHasPixels) FUZZ_CHECK(ExtensionLabels(a) == ExtensionLabels(b), "extensions changed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TInstantClock clock;
  TScopedClock scopedClock(clock);

  TGIFImage image;
  image.Limits = kFuzzLimits;
  LoadInto(image, data, size);
  const std::int64_t pixels = PixelsOf(image);
  if (pixels > kRewritePixelLimit) return 0;
  if (pixels <= kPaintPixelLimit) PaintEveryFrame(image, size);

  TMemoryStream output;
  try {
    image.SaveToStream(output);
  } catch (const Exception&) {
    // An image without frames has no version to write; frames read from a file may hold indices
    // beyond their table.
    return 0;
  }
  TGIFImage again;
  again.Limits = kFuzzLimits;
  const std::vector<std::uint8_t>& written = output.Bytes();
  FUZZ_CHECK(LoadInto(again, written.data(), written.size()), "a file we wrote does not load");
  ExpectSameFrames(image, again);
  return 0;
}
