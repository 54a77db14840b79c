#pragma once
// Reads packets of one stream and decodes them into pictures; at the end of the input it drains the
// decoder so the pictures it still holds come out too.
#include <cstdint>
#include <string>
#include "ffmpeg.h"

class FrameDecoder {
public:
  enum class Result { Picture, EndOfStream, Failed };

  FrameDecoder() = default;
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  // Opens the decoder of stream `index` of format; false with the reason in error.
  bool Open(AVFormatContext* format, int index, std::string& error);

  // The next picture of the stream in picture (owned by the decoder, valid until the next call).
  Result Next(AVFrame*& picture, std::string& error);

  // Forgets everything buffered and any end of input reached, for a read from a new position.
  void Flush();

  // Gives the picture Next has just returned out once more on the next call.
  void Hold() { held_ = true; }

  // Next, whose outcome the next call of Next gives once more: the picture, or the failure with
  // its reason (the end of the input stays reached anyway), as if it had not been looked at.
  Result Peek(AVFrame*& picture, std::string& error);

  // The reason the decoder gave for the last packet or picture it refused since it last gave out
  // a picture (empty when it refused none): at the end of the input, why nothing more came.
  const std::string& Refusal() const { return refusal_; }

  // After a Flush: reads on to the stream's next key frame, dropping the stream's packets before
  // it, so decoding starts there. True with the key frame's presentation time (its decoding time
  // when it has none, AV_NOPTS_VALUE when it has neither) in keyTime. False at the end of the
  // input, or once a packet shows that no key frame presented by `until` follows.
  bool SkipToKeyFrame(std::int64_t until, std::int64_t& keyTime);

private:
  AVFormatContext* format_ = nullptr;  // owned by the media file
  int index_ = -1;
  AVCodecContext* codec_ = nullptr;    // owned
  AVPacket* packet_ = nullptr;         // owned
  AVFrame* frame_ = nullptr;           // owned
  bool packetPending_ = false;  // packet_ holds a packet the decoder could not take yet
  bool drainSent_ = false;      // the end of input has been signalled to the decoder
  bool ended_ = false;          // the decoder has given out its last picture
  bool held_ = false;           // frame_ is to be returned again
  bool heldFailure_ = false;    // the failure in heldError_ is to be returned again
  std::string heldError_;
  std::string refusal_;
};
