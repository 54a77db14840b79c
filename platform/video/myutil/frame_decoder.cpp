#include "frame_decoder.h"

#include <utility>

#include "media_limits.h"

FrameDecoder::~FrameDecoder() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
}

bool FrameDecoder::Open(AVFormatContext* format, int index, std::string& error) {
  const AVCodecParameters* parameters = format->streams[index]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (!codec) {
    error = AVErrorText(AVERROR_DECODER_NOT_FOUND);
    return false;
  }
  codec_ = avcodec_alloc_context3(codec);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (!codec_ || !packet_ || !frame_) {
    error = AVErrorText(AVERROR(ENOMEM));
    return false;
  }
  int rc = avcodec_parameters_to_context(codec_, parameters);
  if (rc >= 0) {
    codec_->pkt_timebase = format->streams[index]->time_base;
    codec_->thread_count = 0;  // as many as the machine has
    // A picture beyond our limit is refused before its memory is taken.
    codec_->max_pixels = MaxFramePixels;
    rc = avcodec_open2(codec_, codec, nullptr);
  }
  if (rc < 0) {
    error = AVErrorText(rc);
    return false;
  }
  format_ = format;
  index_ = index;
  return true;
}

void FrameDecoder::Flush() {
  if (codec_) avcodec_flush_buffers(codec_);
  if (packetPending_) av_packet_unref(packet_);
  packetPending_ = drainSent_ = ended_ = held_ = heldFailure_ = false;
  heldError_.clear();
  refusal_.clear();
}

FrameDecoder::Result FrameDecoder::Peek(AVFrame*& picture, std::string& error) {
  const Result result = Next(picture, error);
  if (result == Result::Picture) Hold();
  if (result == Result::Failed) {
    heldFailure_ = true;
    heldError_ = error;
  }
  return result;
}

FrameDecoder::Result FrameDecoder::Next(AVFrame*& picture, std::string& error) {
  if (held_) {
    held_ = false;
    picture = frame_;
    return Result::Picture;
  }
  if (heldFailure_) {
    heldFailure_ = false;
    error = std::move(heldError_);
    heldError_.clear();
    return Result::Failed;
  }
  if (ended_) return Result::EndOfStream;
  int failures = 0;
  // A damaged packet or picture is passed over, as players do; only a long run of them fails.
  auto failed = [&](int code) {
    // FFmpeg refuses a picture beyond max_pixels with EINVAL, and then holds either no size at all
    // (the one it refused is dropped) or that size.
    const bool tooLarge = code == AVERROR(EINVAL) && !PictureSizeAllowed(codec_->width, codec_->height);
    error = tooLarge ? PictureSizeOutOfRange : AVErrorText(code);
    if (code != AVERROR(EAGAIN)) refusal_ = error;
    return ++failures >= MaxConsecutiveDecodeErrors;
  };
  for (;;) {
    av_frame_unref(frame_);
    int rc = avcodec_receive_frame(codec_, frame_);
    if (rc >= 0) {
      refusal_.clear();
      picture = frame_;
      return Result::Picture;
    }
    if (rc == AVERROR_EOF) {
      ended_ = true;
      return Result::EndOfStream;
    }
    if (rc != AVERROR(EAGAIN)) {
      if (failed(rc)) return Result::Failed;
      continue;
    }
    if (drainSent_) {
      // A decoder that asks for input after being drained has nothing more to give.
      ended_ = true;
      return Result::EndOfStream;
    }

    if (!packetPending_) {
      rc = av_read_frame(format_, packet_);
      if (rc < 0) {
        // A read error in a damaged or cut-off file ends the input like its end does, so the
        // pictures decoded so far still come out.
        if (rc == AVERROR(EAGAIN)) {
          if (failed(rc)) return Result::Failed;
          continue;
        }
        avcodec_send_packet(codec_, nullptr);
        drainSent_ = true;
        continue;
      }
      if (packet_->stream_index != index_) {
        av_packet_unref(packet_);
        continue;
      }
      packetPending_ = true;
    }
    rc = avcodec_send_packet(codec_, packet_);
    if (rc == AVERROR(EAGAIN)) {
      // Take pictures out first, then offer the packet again.
      if (failed(rc)) return Result::Failed;
      continue;
    }
    av_packet_unref(packet_);
    packetPending_ = false;
    if (rc < 0 && failed(rc)) return Result::Failed;
  }
}

bool FrameDecoder::SkipToKeyFrame(std::int64_t until, std::int64_t& keyTime) {
  int waits = 0;
  for (;;) {
    const int rc = av_read_frame(format_, packet_);
    if (rc == AVERROR(EAGAIN) && ++waits < MaxConsecutiveDecodeErrors) continue;
    if (rc < 0) return false;
    if (packet_->stream_index != index_) {
      av_packet_unref(packet_);
      continue;
    }
    const std::int64_t pts = packet_->pts, dts = packet_->dts;
    const std::int64_t shown = pts != AV_NOPTS_VALUE ? pts : dts;
    if (packet_->flags & AV_PKT_FLAG_KEY) {
      if (shown != AV_NOPTS_VALUE && shown > until) break;
      keyTime = shown;
      packetPending_ = true;  // the decoder gets it first
      return true;
    }
    // Decoding times only grow, and a key frame is never shown before it is decoded.
    if (dts != AV_NOPTS_VALUE ? dts > until : shown != AV_NOPTS_VALUE && shown > until) break;
    av_packet_unref(packet_);
  }
  av_packet_unref(packet_);
  return false;
}
