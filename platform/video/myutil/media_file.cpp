#include "media_file.h"

#include <algorithm>
#include <vector>

#include "media_limits.h"

namespace {

constexpr AVRational Microseconds = {1, 1000000};

bool IsVideo(const AVStream* stream) {
  // Cover art in an audio file is a one-picture "video" stream; it is not a video.
  return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
         !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

bool Valid(AVRational r) { return r.num > 0 && r.den > 0; }

}  // namespace

std::string AVErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  if (av_strerror(code, text, sizeof text) < 0 && text[0] == 0) return "Unknown error";
  return text;
}

MediaFile::~MediaFile() { avformat_close_input(&format_); }

std::unique_ptr<MediaFile> MediaFile::Open(const char* path, const char* formatName,
                                           std::string& error) {
  std::unique_ptr<MediaFile> media(new MediaFile);
  const AVInputFormat* inputFormat = nullptr;
  if (formatName && *formatName) {
    inputFormat = av_find_input_format(formatName);
    if (!inputFormat) {
      error = "unknown input format";
      return nullptr;
    }
  }
  // The name is a file on this machine, never a URL: the "file:" prefix keeps a name such as
  // "http://..." or "concat:..." from choosing a protocol, and the white list keeps playlists and
  // other container formats that name further inputs from reaching beyond local files.
  const std::string url = std::string("file:") + path;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  int rc = avformat_open_input(&media->format_, url.c_str(), inputFormat, &options);
  av_dict_free(&options);
  if (rc < 0) {
    error = AVErrorText(rc);
    return nullptr;
  }
  // A picture larger than we convert is refused as soon as the file declares it, before reading
  // the stream information decodes one; the decoders that read it are held to the same limit, so
  // a picture that declares more itself is refused before its memory is taken.
  if (media->DeclaresTooLargeAPicture()) {
    error = PictureSizeOutOfRange;
    return nullptr;
  }
  std::vector<AVDictionary*> streamOptions(media->format_->nb_streams, nullptr);
  for (AVDictionary*& o : streamOptions) av_dict_set_int(&o, "max_pixels", MaxFramePixels, 0);
  rc = avformat_find_stream_info(media->format_, streamOptions.empty() ? nullptr : streamOptions.data());
  for (AVDictionary*& o : streamOptions) av_dict_free(&o);
  if (rc < 0) {
    error = AVErrorText(rc);
    return nullptr;
  }
  if (media->DeclaresTooLargeAPicture()) {
    error = PictureSizeOutOfRange;
    return nullptr;
  }
  for (unsigned i = 0; i < media->format_->nb_streams; ++i) {
    AVStream* stream = media->format_->streams[i];
    if (media->videoIndex_ < 0 && IsVideo(stream)) {
      media->videoIndex_ = int(i);
    } else {
      stream->discard = AVDISCARD_ALL;  // only the first video stream is read
    }
  }
  if (media->videoIndex_ >= 0 && !media->decoder_.Open(media->format_, media->videoIndex_, error))
    return nullptr;
  if (media->videoIndex_ >= 0) media->FindOrientation();
  return media;
}

void MediaFile::FindOrientation() {
  std::int32_t matrix[9];
  if (DisplayMatrixOf(Video(), matrix)) {
    orientation_ = OrientationOfMatrix(matrix);
    return;
  }
  // Pictures can carry their orientation themselves (a JPEG's EXIF orientation, an H.264 display
  // orientation message), and often only the first one does: its word holds for the whole stream,
  // so that every picture, and the size reported from now on, keep one shape. The picture looked
  // at is the first one delivered, so the look costs no decoding of its own unless a seek comes
  // first.
  AVFrame* first = nullptr;
  std::string ignored;
  if (decoder_.Peek(first, ignored) == FrameDecoder::Result::Picture && DisplayMatrixOf(first, matrix))
    orientation_ = OrientationOfMatrix(matrix);
}

bool MediaFile::DeclaresTooLargeAPicture() const {
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    const AVStream* stream = format_->streams[i];
    if (!IsVideo(stream)) continue;
    const AVCodecParameters* p = stream->codecpar;
    // A size not given yet is found out by decoding, under the decoders' limit.
    return (p->width > 0 || p->height > 0) && !PictureSizeAllowed(std::max(p->width, 1), std::max(p->height, 1));
  }
  return false;
}

std::int64_t MediaFile::Duration() const {
  const std::int64_t d = format_->duration;
  return d == AV_NOPTS_VALUE || d < 0 ? -1 : d;  // AV_TIME_BASE is one microsecond
}

bool MediaFile::VideoInfo(myutil_video_info& info) const {
  info = {-1, -1, -1, -1, -1};
  if (videoIndex_ < 0) return false;
  const AVStream* v = Video();
  info.width = v->codecpar->width;
  info.height = v->codecpar->height;
  // The size as shown: a clip stored on its side reports its upright size.
  if (orientation_.swapAxes) std::swap(info.width, info.height);
  // The base rate that represents every time stamp; files that give none carry only the average.
  AVRational rate = v->r_frame_rate;
  if (!Valid(rate)) rate = v->avg_frame_rate;
  if (Valid(rate)) {
    info.rate_num = rate.num;
    info.rate_den = rate.den;
  }
  if (v->duration != AV_NOPTS_VALUE && v->duration >= 0)
    info.stream_duration_us = av_rescale_q(v->duration, v->time_base, Microseconds);
  return true;
}

std::int64_t MediaFile::StreamStart() const {
  const AVStream* v = Video();
  if (v->start_time != AV_NOPTS_VALUE) return v->start_time;
  if (format_->start_time != AV_NOPTS_VALUE)
    return av_rescale_q(format_->start_time, AV_TIME_BASE_Q, v->time_base);
  return 0;
}

bool MediaFile::Seek(std::int64_t timeUs, int flags, std::string& error) {
  if (videoIndex_ < 0) {
    error = AVErrorText(AVERROR_STREAM_NOT_FOUND);
    return false;
  }
  const AVRational base = Video()->time_base;
  const std::int64_t start = StreamStart();
  std::int64_t target = 0;
  const std::int64_t offset = av_rescale_q(timeUs, Microseconds, base);
  if (offset == INT64_MIN || __builtin_add_overflow(start, offset, &target)) {
    error = AVErrorText(AVERROR(ERANGE));
    return false;
  }
  lastPtsUs_ = -1;
  refusal_.clear();
  if (!(flags & MYUTIL_SEEK_BACKWARD)) {
    const int rc = av_seek_frame(format_, videoIndex_, target, flags);
    decoder_.Flush();
    if (rc < 0) {
      error = AVErrorText(rc);
      return false;
    }
    return true;
  }

  // MPEG program and transport streams have no index: the container searches the byte stream by
  // decoding times and can land after the key frame the target needs, or on no key frame at all.
  // So a landing counts only when decoding from it starts at a key frame shown at or before the
  // target and the first picture is at or before the target too; otherwise aim 1 s earlier,
  // doubling, until an aim before the stream's first decoding time has been tried. A file in
  // which none of that holds is read from its start, as a player opening it would.
  const std::int64_t step = std::max<std::int64_t>(1, av_rescale_q(SeekRetryStepUs, Microseconds, base));
  std::int64_t floor = INT64_MIN;
  if (__builtin_sub_overflow(start, step, &floor)) floor = INT64_MIN;
  int firstFailure = 0;
  std::int64_t aim = target, back = step;
  for (;;) {
    const int rc = av_seek_frame(format_, videoIndex_, aim, flags);
    decoder_.Flush();
    if (rc >= 0) {
      if (FirstPictureBy(target, !(flags & MYUTIL_SEEK_ANY))) return true;
    } else if (!firstFailure) {
      firstFailure = rc;
    }
    if (aim < floor || __builtin_sub_overflow(target, back, &aim)) break;
    if (back <= INT64_MAX / 2) back *= 2;
  }
  int rc = av_seek_frame(format_, videoIndex_, std::min(aim, floor), 0);
  if (rc < 0) rc = av_seek_frame(format_, videoIndex_, std::min(aim, floor), MYUTIL_SEEK_BACKWARD);
  decoder_.Flush();
  if (rc < 0) {
    error = AVErrorText(firstFailure ? firstFailure : rc);
    return false;
  }
  return true;
}

bool MediaFile::FirstPictureBy(std::int64_t target, bool fromKeyFrame) {
  std::int64_t keyTime = AV_NOPTS_VALUE;
  if (fromKeyFrame && !decoder_.SkipToKeyFrame(target, keyTime)) return false;
  for (;;) {
    AVFrame* picture = nullptr;
    std::string ignored;
    if (decoder_.Next(picture, ignored) != FrameDecoder::Result::Picture) return false;
    const std::int64_t pts = picture->best_effort_timestamp;
    // Pictures shown before the key frame belong to the group before it and cannot be decoded
    // from here.
    if (pts != AV_NOPTS_VALUE && keyTime != AV_NOPTS_VALUE && pts < keyTime) continue;
    if (pts != AV_NOPTS_VALUE && pts > target) return false;
    decoder_.Hold();  // the first picture from here is the one just decoded
    return true;
  }
}

int MediaFile::DecodeNext(myutil_frame& frame, std::string& error) {
  if (videoIndex_ < 0) {
    error = AVErrorText(AVERROR_STREAM_NOT_FOUND);
    return MYUTIL_FAILED;
  }
  AVFrame* picture = nullptr;
  switch (decoder_.Next(picture, error)) {
    case FrameDecoder::Result::EndOfStream:
      // Pictures refused at the end of the input, not the end itself, are why nothing more came.
      if (!decoder_.Refusal().empty()) refusal_ = decoder_.Refusal();
      if (refusal_.empty()) return MYUTIL_END_OF_STREAM;
      error = refusal_;
      return MYUTIL_FAILED;
    case FrameDecoder::Result::Failed:
      refusal_ = error;
      return MYUTIL_FAILED;
    case FrameDecoder::Result::Picture: break;
  }
  if (!converter_.Convert(picture, error)) {
    refusal_ = error;
    return MYUTIL_FAILED;
  }
  // The turn keeps the picture within the size limits, which do not tell width from height.
  const bool turned = !orientation_.Upright();
  if (turned && !turner_.Turn(orientation_, converter_.Picture(), error)) {
    refusal_ = error;
    return MYUTIL_FAILED;
  }
  refusal_.clear();

  const AVStream* v = Video();
  std::int64_t pts = picture->best_effort_timestamp, relative = 0, ptsUs = INT64_MIN;
  if (pts != AV_NOPTS_VALUE && !__builtin_sub_overflow(pts, StreamStart(), &relative))
    ptsUs = av_rescale_q(relative, v->time_base, Microseconds);
  if (ptsUs == INT64_MIN) {
    // No usable time stamp: one frame after the last one, by the stream's rate.
    myutil_video_info info;
    VideoInfo(info);
    const std::int64_t step = info.rate_num > 0 ? av_rescale(1000000, info.rate_den, info.rate_num) : 0;
    ptsUs = lastPtsUs_ < 0 ? 0 : lastPtsUs_ + step;
  }
  lastPtsUs_ = ptsUs;

  const PictureBuffer& shown = turned ? turner_.Picture() : converter_.Picture();
  frame.pixels = shown.Pixels();
  frame.width = shown.Width();
  frame.height = shown.Height();
  frame.stride = shown.Stride();
  frame.pts_us = ptsUs;
  return MYUTIL_FRAME;
}
