#pragma once
// A 24-bit picture from av_malloc, kept from picture to picture and grown only when a larger one
// comes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include "ffmpeg.h"

// Rows start on 64-byte boundaries, as in FFmpeg's own frames.
constexpr std::int64_t PictureRowAlignment = 64;
inline std::int64_t AlignedRow(std::int64_t bytes) {
  return (bytes + PictureRowAlignment - 1) & ~(PictureRowAlignment - 1);
}

class PictureBuffer {
public:
  // Room of size bytes for a picture of width x height whose rows are stride bytes apart; false
  // with the reason in error, leaving no picture.
  bool Shape(int width, int height, std::int64_t stride, std::size_t size, std::string& error) {
    if (size > capacity_) {
      pixels_.reset();
      capacity_ = 0;
      width_ = height_ = 0;
      stride_ = 0;
      pixels_.reset(static_cast<std::uint8_t*>(av_malloc(size > 0 ? size : 1)));
      if (!pixels_) {
        error = AVErrorText(AVERROR(ENOMEM));
        return false;
      }
      capacity_ = size;
    }
    width_ = width;
    height_ = height;
    stride_ = stride;
    return true;
  }

  std::uint8_t* Data() { return pixels_.get(); }
  const std::uint8_t* Pixels() const { return pixels_.get(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  std::int64_t Stride() const { return stride_; }

private:
  struct Free {
    void operator()(std::uint8_t* p) const { av_free(p); }
  };
  std::unique_ptr<std::uint8_t, Free> pixels_;
  std::size_t capacity_ = 0;  // bytes at pixels_
  int width_ = 0, height_ = 0;
  std::int64_t stride_ = 0;
};
