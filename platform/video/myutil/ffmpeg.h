#pragma once
// FFmpeg's C headers, included once for the whole support library.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <string>

// FFmpeg's own text for an error code.
std::string AVErrorText(int code);
