#pragma once
// Limits for what a video file may ask of us, checked where its pictures enter.
#include <cstdint>

// Widest and tallest picture we convert, and the most pixels in one: 8192 x 8192, 192 MiB as BGR.
inline constexpr int MaxFrameSide = 16384;
inline constexpr std::int64_t MaxFramePixels = std::int64_t(8192) * 8192;

// Whether a picture of this size is within those limits.
inline constexpr bool PictureSizeAllowed(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= MaxFrameSide && height <= MaxFrameSide &&
         width * height <= MaxFramePixels;
}

// The reason given for a picture beyond them, whether the file declares it or the decoder meets it.
inline constexpr const char* PictureSizeOutOfRange = "picture size out of range";

// A run of this many consecutive packets or pictures the decoder rejects ends a decode call with a
// failure instead of reading on through a file that yields nothing.
inline constexpr int MaxConsecutiveDecodeErrors = 256;

// A backward seek that lands past the time asked for tries again from this much earlier, doubling
// the distance on every further try until it aims before the stream's start.
inline constexpr std::int64_t SeekRetryStepUs = 1000000;
