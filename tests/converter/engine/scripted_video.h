#pragma once
// A video for conversion runs without a real one: frame k is filled with one colour of its own,
// frames follow at a fixed duration, and every seek is remembered. No window and no Qt: the engine
// tests hand it to the run directly, the window tests through the settings dialog.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/conversion_video.h"
#include "gdi/bitmap.h"

namespace conversion_test {

// The colour of frame k: distinct, far apart, exact through any reduction to few colours.
inline std::uint8_t FrameShade(int k) { return static_cast<std::uint8_t>((k * 37) % 256); }

class ScriptedVideo : public TConversionVideo {
public:
  ScriptedVideo(int width, int height, int frames, std::int64_t frameDuration)
      : width_(width), height_(height), frames_(frames), frameDuration_(frameDuration) {
    Show(0);
  }
  const TBitmap& LastDecodedFrame() override {
    // One taking of the frame (counted from 0) finds no picture, as when the probe lost it.
    return takings_++ == NoPictureAtTaking ? none_ : picture_;
  }
  void DecodeNextFrame() override {
    if (refusing_) return Refuse();
    decoded_ = next_ < frames_;
    if (!decoded_) {
      pts_ = -1;
      error_ = "stream eof reached.";
      return;
    }
    Show(next_);
  }
  bool FrameDecoded() const override { return decoded_; }
  std::string LastError() const override { return error_; }
  // Every picture is refused, as the probe refuses one too large to hold: nothing was delivered.
  void RefuseEveryPicture() {
    refusing_ = true;
    picture_.SetSize(0, 0);
    Refuse();
  }
  std::int64_t CurrentFramePts() const override { return pts_; }
  bool SeekVideoTo(std::int64_t target) override {
    Seeks.push_back(target);
    // The first frame at or after the target.
    int k = static_cast<int>((target + frameDuration_ - 1) / frameDuration_);
    if (refusing_)
      Refuse();
    else if (k < frames_)
      Show(k);
    return true;
  }

  std::vector<std::int64_t> Seeks;
  int Decodes = 0;
  int NoPictureAtTaking = -1;

private:
  void Show(int k) {
    picture_.SetPixelFormat(pf24bit);
    picture_.SetSize(width_, height_);
    for (int y = 0; y < height_; ++y) std::memset(picture_.ScanLine(y), FrameShade(k), static_cast<std::size_t>(width_) * 3);
    pts_ = k * frameDuration_;
    decoded_ = true;
    next_ = k + 1;
    ++Decodes;
  }
  void Refuse() {
    decoded_ = false;
    pts_ = -1;
    error_ = "picture size out of range";
  }
  TBitmap picture_;
  TBitmap none_;
  int takings_ = 0;
  int width_, height_, frames_;
  std::int64_t frameDuration_;
  int next_ = 0;
  bool refusing_ = false;
  bool decoded_ = true;
  std::int64_t pts_ = 0;
  std::string error_;
};

}  // namespace conversion_test
