#pragma once
/* The plain C face of libmyutil, the probe's support library: the only code that includes FFmpeg's
   headers. The probe binds these functions by name after loading the library from "LibAV", so the
   converter never sees an FFmpeg type. Times are microseconds; texts are UTF-8. */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(MYUTIL_BUILD)
#define MYUTIL_EXPORT __attribute__((visibility("default")))
#else
#define MYUTIL_EXPORT
#endif

/* Raised whenever a function below changes its arguments or meaning; the probe refuses a library
   that reports another number. */
#define MYUTIL_API_VERSION 2

/* Room the caller gives for a failure text. */
#define MYUTIL_ERROR_SIZE 256

/* Values of myutil_decode_next. */
#define MYUTIL_FRAME 1
#define MYUTIL_END_OF_STREAM 0
#define MYUTIL_FAILED (-1)

/* Seek flag bits, the same as FFmpeg's. */
#define MYUTIL_SEEK_BACKWARD 1
#define MYUTIL_SEEK_ANY 4

typedef struct myutil_media myutil_media;

/* Sizes and pictures are as the video is shown: turned (and mirrored) as the stream's display
   matrix asks, or where it has none the first picture's own (a JPEG's EXIF orientation), so a clip
   stored on its side comes out upright. */
typedef struct myutil_video_info {
  int32_t width, height;        /* pixels, upright */
  int32_t rate_num, rate_den;   /* frames per second as a fraction; -1 each when not reported */
  int64_t stream_duration_us;   /* -1 when not reported */
} myutil_video_info;

typedef struct myutil_frame {
  const uint8_t* pixels;  /* top row first, 3 bytes a pixel: blue, green, red; owned by the media */
  int32_t width, height;
  int64_t stride;         /* bytes from one row to the next */
  int64_t pts_us;         /* presentation time from the stream's start */
} myutil_frame;

MYUTIL_EXPORT int32_t myutil_api_version(void);

/* Opens a local file and reads its stream information. format_name may be NULL or empty (probe the
   file). Returns NULL and the reason in error on failure. */
MYUTIL_EXPORT myutil_media* myutil_open(const char* path, const char* format_name, char* error,
                                        size_t error_size);
MYUTIL_EXPORT void myutil_close(myutil_media* media);

/* The file's duration, -1 when it reports none. */
MYUTIL_EXPORT int64_t myutil_query_duration(const myutil_media* media);

/* Fills info for the first video stream and returns 1; returns 0 (info all -1) without one. */
MYUTIL_EXPORT int32_t myutil_query_video(const myutil_media* media, myutil_video_info* info);

/* Flushes the decoder and seeks the first video stream to time_us (from the stream's start) with
   the given flag bits. Returns 1 on success, 0 with the reason in error. */
MYUTIL_EXPORT int32_t myutil_seek(myutil_media* media, int64_t time_us, int32_t flags, char* error,
                                  size_t error_size);

/* Decodes the next picture of the first video stream into frame (valid until the next call on the
   media). At the end of the input the decoder is drained, so its last pictures come out too. */
MYUTIL_EXPORT int32_t myutil_decode_next(myutil_media* media, myutil_frame* frame, char* error,
                                         size_t error_size);

#ifdef __cplusplus
}
#endif
