#pragma once
// Turns decoded pictures, each at its own size, into 24-bit blue-green-red rows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "ffmpeg.h"

class BgrConverter {
public:
  BgrConverter() = default;
  ~BgrConverter();
  BgrConverter(const BgrConverter&) = delete;
  BgrConverter& operator=(const BgrConverter&) = delete;

  // Converts frame into Pixels(); false with the reason in error.
  bool Convert(const AVFrame* frame, std::string& error);

  const std::uint8_t* Pixels() const { return pixels_.get(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::int64_t Stride() const { return stride_; }

private:
  SwsContext* context_ = nullptr;  // owned
  // The colour details last given to context_, so they are set again only when a picture differs.
  int contextColorspace_ = -1, contextRange_ = -1;
  struct Free {
    void operator()(std::uint8_t* p) const { av_free(p); }
  };
  std::unique_ptr<std::uint8_t, Free> pixels_;  // from av_malloc, aligned as FFmpeg's own buffers
  std::size_t capacity_ = 0;                    // bytes at pixels_
  std::vector<std::uint8_t> row_;               // one row's planes while it is interleaved
  int width_ = 0, height_ = 0;
  std::int64_t stride_ = 0;
};
