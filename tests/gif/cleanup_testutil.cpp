/*
 * Builds GIF images frame by frame from plain specs and writes them. Written files are read back
 * through two independent views: giflib's per-frame delay, disposal and looping block, and
 * ImageMagick's coalesced RGBA frames, merged into what a viewer sees over time. Shell commands go
 * through Run with their paths passed through Quote, and each temp folder starts empty from
 * FreshDir.
 */
#include "cleanup_testutil.h"

#include <gif_lib.h>

#include "gif/gif_extensions.h"
#include "gif/gif_frame.h"
#include "gif/gif_image.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace cleanup_test {

fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::path(TARNIVO_TEST_TMP) / "cleanup" / name;
  // Removing first keeps files from an earlier run out of this one's folder.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string Quote(const fs::path& path) {
  std::string quoted = "'";
  for (char c : path.string()) {
    // A single quote cannot appear inside single quotes, so it closes the quote, adds an escaped
    // quote and reopens: a'b becomes 'a'\''b'.
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

int Run(const std::string& command, std::string* out) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot start: " + command);
  std::array<char, 65536> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    if (out) out->append(buffer.data(), n);
  }
  const int status = pclose(pipe);
  // A command ended by a signal has no exit status and reports -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TGIFSubImage* AddFrame(TGIFImage& image, const FrameSpec& layout) {
  auto frame = std::make_unique<TGIFSubImage>(&image);
  frame->SetFrameBounds(layout.Left, layout.Top, layout.Width, layout.Height);
  if (!layout.Pixels.empty()) {
    // The indices must fill the frame exactly: a 4 x 3 frame needs 12.
    if (layout.Pixels.size() != std::size_t(layout.Width) * layout.Height) throw std::logic_error("pixel count");
    std::copy(layout.Pixels.begin(), layout.Pixels.end(), frame->PixelData());
  }
  for (TColor c : layout.Local) frame->LocalColorTable().AppendColor(c);
  if (layout.Loop) {
    // Each extension stays in its unique_ptr until AppendItem has run, and is released only after
    // that.
    auto loop = std::make_unique<TGIFAppExtNSLoop>(frame.get());
    frame->FrameExtensions().AppendItem(loop.get());
    loop.release();
  }
  if (layout.Delay >= 0 || layout.Transparent >= 0) {
    auto control = std::make_unique<TGIFGraphicControlExtension>(frame.get());
    TGIFGraphicControlExtension* gce = control.get();
    frame->FrameExtensions().AppendItem(gce);
    control.release();
    // A frame with a transparent index but Delay -1 still gets a control block, with delay 0.
    gce->SetFrameDelay(static_cast<std::uint16_t>(std::max(layout.Delay, 0)));
    gce->SetDisposalMethod(static_cast<TGIFDisposal>(layout.Disposal));
    if (layout.Transparent >= 0) {
      gce->SetTransparencyOn(true);
      gce->SetTransparentIndex(static_cast<std::uint8_t>(layout.Transparent));
    }
  }
  TGIFSubImage* raw = frame.get();
  image.AppendFrame(raw);
  frame.release();
  return raw;
}

TColor ColorOf(TGIFSubImage& frame, int x, int y) {
  return frame.ActiveColorTable().ColorAt(frame.PixelAt(x, y));
}

void Save(TGIFImage& image, const fs::path& file) { image.WriteToFile(file); }

int GifTiming::TotalDelay() const {
  int sum = 0;
  for (int d : Delays) sum += d;
  return sum;
}

GifTiming ReadTiming(const fs::path& file) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  if (!gif) throw std::runtime_error("giflib cannot open " + file.string());
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    throw std::runtime_error("giflib cannot read " + file.string());
  }
  GifTiming timing;
  for (int i = 0; i < gif->ImageCount; ++i) {
    GraphicsControlBlock gcb;
    // A frame without a control block still adds 0 and -1, so both vectors stay indexed like the
    // frames.
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      timing.Delays.push_back(gcb.DelayTime);
      timing.Disposals.push_back(gcb.DisposalMode);
    } else {
      timing.Delays.push_back(0);
      timing.Disposals.push_back(-1);
    }
    const SavedImage& image = gif->SavedImages[i];
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      // giflib keeps the 11-byte application identifier and the sub-block after it as neighbouring
      // entries, so the loop data is taken from the next entry.
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0" &&
          e + 1 < image.ExtensionBlockCount) {
        const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
        if (data.Function == CONTINUE_EXT_FUNC_CODE && data.ByteCount >= 3 && (data.Bytes[0] & 7) == 1) {
          timing.HasLoop = true;
          // The count is little-endian: bytes 0x2C and 0x01 give 300. A later matching block
          // overwrites an earlier one.
          timing.LoopCount = data.Bytes[1] | (data.Bytes[2] << 8);
        }
      }
    }
  }
  DGifCloseFile(gif, &error);
  return timing;
}

Appearance CoalescedAppearance(const fs::path& file) {
  Appearance result;
  std::string info;
  // One line per frame gives width, height and delay; the last line read sets Width and Height.
  if (Run("identify -format '%W %H %T\\n' " + Quote(file), &info) != 0)
    throw std::runtime_error("identify failed on " + file.string());
  std::istringstream lines(info);
  std::vector<int> delays;
  int w, h, d;
  while (lines >> w >> h >> d) {
    result.Width = w;
    result.Height = h;
    delays.push_back(d);
  }
  std::string raw;
  if (Run("convert " + Quote(file) + " -coalesce rgba:-", &raw) != 0)
    throw std::runtime_error("convert failed on " + file.string());
  // At four bytes per pixel, a 10 x 8 screen with 3 frames must give 960 bytes, or the frame split
  // would be wrong.
  const std::size_t frameBytes = std::size_t(result.Width) * result.Height * 4;
  if (frameBytes == 0 || raw.size() != frameBytes * delays.size())
    throw std::runtime_error("unexpected coalesced size for " + file.string());
  for (std::size_t i = 0; i < delays.size(); ++i) {
    std::vector<std::uint8_t> rgba(raw.begin() + i * frameBytes, raw.begin() + (i + 1) * frameBytes);
    for (std::size_t p = 0; p < rgba.size(); p += 4) {
      // Zeroing the colour of fully transparent pixels makes them compare equal whatever colour
      // they hid.
      if (rgba[p + 3] == 0) rgba[p] = rgba[p + 1] = rgba[p + 2] = 0;
    }
    // Two identical frames with delays 10 and 20 become one showing of 30.
    if (!result.Shows.empty() && result.Shows.back().Rgba == rgba) {
      result.Shows.back().Delay += delays[i];
    } else {
      result.Shows.push_back({std::move(rgba), delays[i]});
    }
  }
  return result;
}

}  // namespace cleanup_test
