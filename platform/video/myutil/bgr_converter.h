#pragma once
// Turns decoded pictures, each at its own size, into 24-bit blue-green-red rows.
#include <cstdint>
#include <string>
#include <vector>
#include "ffmpeg.h"
#include "picture_buffer.h"

class BgrConverter {
public:
  BgrConverter() = default;
  ~BgrConverter();
  BgrConverter(const BgrConverter&) = delete;
  BgrConverter& operator=(const BgrConverter&) = delete;

  // Converts frame into Pixels(); false with the reason in error.
  bool Convert(const AVFrame* frame, std::string& error);

  const PictureBuffer& Picture() const { return picture_; }

private:
  SwsContext* context_ = nullptr;  // owned
  // The colour details last given to context_, so they are set again only when a picture differs.
  int contextColorspace_ = -1, contextRange_ = -1;
  PictureBuffer picture_;
  std::vector<std::uint8_t> row_;  // one row's planes while it is interleaved
};
