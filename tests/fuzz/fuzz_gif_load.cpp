// libFuzzer target: arbitrary bytes into TGIFImage::LoadFromStream, and what loaded written back.
// Every input must load or fail with one of the codec's or the platform's exceptions; anything else
// (another exception, a crash, a sanitizer report, a leak) is a finding.
#include <cstddef>
#include <cstdint>

#include "gdi/exceptions.h"
#include "gdi/stream.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"

namespace {
// Writing a frame back costs time in proportion to its pixels; past this the run only measures the
// encoder's speed, which the benchmark does.
constexpr std::int64_t kRewritePixelLimit = std::int64_t{1} << 22;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryStream input;
  if (size > 0) input.Write(data, static_cast<std::int64_t>(size));
  input.SetPosition(0);

  TGIFImage image;
  try {
    image.LoadFromStream(input);
  } catch (const Exception&) {
    // Refused with a fixed text: the expected end for damaged data. Frames read before stay and
    // are written back below.
  }

  std::int64_t pixels = 0;
  for (int i = 0; i < image.FrameList().ItemCount(); ++i) pixels += image.FrameList().FrameAt(i)->PixelDataSize();
  if (pixels > kRewritePixelLimit) return 0;
  try {
    TMemoryStream output;
    image.SaveToStream(output);
  } catch (const Exception&) {
    // An image without frames has no version to write; frames read from a file may hold indices
    // beyond their table.
  }
  return 0;
}
