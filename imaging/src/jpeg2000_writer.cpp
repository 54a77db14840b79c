// JPEG 2000 through OpenJPEG: three 8-bit components, the reversible (lossless) wavelet, one
// quality layer; a JP2 file or a bare codestream, written into memory.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "imaging/still_writers.h"
#include "writer_support.h"

namespace {

// The in-memory output OpenJPEG writes into. pos is moved by writes, skips and seeks, and error
// keeps the first error message.
struct Sink {
  std::vector<std::uint8_t> data;
  std::uint64_t pos = 0;
  std::string error;
};

OPJ_SIZE_T WriteFn(void* buffer, OPJ_SIZE_T n, void* user) {
  auto* s = static_cast<Sink*>(user);
  try {
    // Writes past the end grow the buffer, and resizing zero-fills any gap a skip left. Writes
    // after a backward seek overwrite in place.
    if (s->pos + n > s->data.size()) s->data.resize(static_cast<std::size_t>(s->pos + n));
    std::memcpy(s->data.data() + s->pos, buffer, n);
    s->pos += n;
    return n;
  } catch (...) {
    // An allocation failure is reported to OpenJPEG as -1 instead of letting the exception cross
    // the C library.
    return static_cast<OPJ_SIZE_T>(-1);
  }
}

OPJ_OFF_T SkipFn(OPJ_OFF_T n, void* user) {
  auto* s = static_cast<Sink*>(user);
  // A skip that would move before the start fails and leaves pos as it was.
  if (static_cast<std::int64_t>(s->pos) + n < 0) return -1;
  s->pos = static_cast<std::uint64_t>(static_cast<std::int64_t>(s->pos) + n);
  return n;
}

OPJ_BOOL SeekFn(OPJ_OFF_T n, void* user) {
  // Negative positions fail; a seek past the end only moves pos.
  if (n < 0) return OPJ_FALSE;
  static_cast<Sink*>(user)->pos = static_cast<std::uint64_t>(n);
  return OPJ_TRUE;
}

void OnError(const char* msg, void* user) {
  auto* s = static_cast<Sink*>(user);
  // Only the first error is kept, and trailing line breaks are stripped so it reads cleanly inside
  // the exception message.
  if (s->error.empty()) s->error = msg;
  while (!s->error.empty() && (s->error.back() == '\n' || s->error.back() == '\r')) s->error.pop_back();
}
void OnQuiet(const char*, void*) {}

// The codec and the stream are both untyped handles, hence one deleter each.
struct ReleaseImage {
  void operator()(opj_image_t* p) const { opj_image_destroy(p); }
};
struct ReleaseCodec {
  void operator()(opj_codec_t* p) const { opj_destroy_codec(p); }
};
struct ReleaseStream {
  void operator()(opj_stream_t* p) const { opj_stream_destroy(p); }
};

}  // namespace

void WriteJpeg2000(const TBitmap& picture, bool codestream, TStream& stream) {
  writer::CheckPicture(picture, 0x7FFFFFFF, "JPEG 2000");
  TBitmap scratch;
  const TBitmap& rgb = writer::TrueColor(picture, scratch);
  const int w = rgb.Width(), h = rgb.Height();

  opj_image_cmptparm_t comps[3];
  std::memset(comps, 0, sizeof comps);
  for (auto& c : comps) {
    c.dx = c.dy = 1;
    c.w = static_cast<OPJ_UINT32>(w);
    c.h = static_cast<OPJ_UINT32>(h);
    c.prec = 8;
    c.sgnd = 0;
  }
  std::unique_ptr<opj_image_t, ReleaseImage> image(opj_image_create(3, comps, OPJ_CLRSPC_SRGB));
  if (!image) throw EOutOfMemory("Picture too large for JPEG 2000");
  image->x0 = image->y0 = 0;
  image->x1 = static_cast<OPJ_UINT32>(w);
  image->y1 = static_cast<OPJ_UINT32>(h);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* s = rgb.ScanLine(y);
    const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
    for (int x = 0; x < w; ++x) {
      // Source rows hold blue, green, red per pixel; the components are filled as red, green,
      // blue.
      image->comps[0].data[base + x] = s[3 * x + 2];
      image->comps[1].data[base + x] = s[3 * x + 1];
      image->comps[2].data[base + x] = s[3 * x];
    }
  }

  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 0;  // lossless
  parameters.cp_disto_alloc = 1;
  // Applies the multi-component colour transform across the three components.
  parameters.tcp_mct = 1;
  // Every resolution level halves the picture; small pictures get fewer levels.
  while (parameters.numresolution > 1 && (1 << (parameters.numresolution - 1)) > std::min(w, h)) --parameters.numresolution;

  Sink sink;
  std::unique_ptr<opj_codec_t, ReleaseCodec> codec(opj_create_compress(codestream ? OPJ_CODEC_J2K : OPJ_CODEC_JP2));
  if (!codec) throw EOutOfResources("JPEG 2000 encoder not available");
  opj_set_error_handler(codec.get(), OnError, &sink);
  opj_set_warning_handler(codec.get(), OnQuiet, nullptr);
  opj_set_info_handler(codec.get(), OnQuiet, nullptr);
  if (!opj_setup_encoder(codec.get(), &parameters, image.get()))
    throw EInvalidGraphicOperation("JPEG 2000 error: " + sink.error);
  // OPJ_FALSE creates an output stream.
  std::unique_ptr<opj_stream_t, ReleaseStream> out(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE));
  if (!out) throw EOutOfMemory();
  opj_stream_set_user_data(out.get(), &sink, nullptr);
  opj_stream_set_write_function(out.get(), WriteFn);
  opj_stream_set_skip_function(out.get(), SkipFn);
  opj_stream_set_seek_function(out.get(), SeekFn);
  if (!opj_start_compress(codec.get(), image.get(), out.get()) || !opj_encode(codec.get(), out.get()) ||
      !opj_end_compress(codec.get(), out.get()))
    throw EInvalidGraphicOperation("JPEG 2000 error: " + (sink.error.empty() ? std::string("encoding failed") : sink.error));
  out.reset();
  // sink.data now holds the whole file and goes to the caller's stream in one write, so a failed
  // encode writes nothing.
  stream.WriteBuffer(sink.data.data(), static_cast<std::int64_t>(sink.data.size()));
}
