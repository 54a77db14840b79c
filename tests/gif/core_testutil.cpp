/*
 * Helpers for the codec tests: byte vectors become memory streams or files, and shell tools run
 * with stderr folded into the captured output. GIF bytes are decoded in process by giflib through
 * a read callback over memory. GiflibDecode and MagickCoalescedFrames turn a file into plain
 * frames and colour maps to compare against, while AddFrame and CollectWarnings build images and
 * gather their warnings.
 */
#include "core_testutil.h"

#include <gif_lib.h>

#include "gif/gif_image.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace coretest {

TMemoryStream StreamOf(const Bytes& bytes) {
  TMemoryStream s;
  // An empty vector writes nothing; rewinding afterwards lets the caller read from the first byte.
  if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  s.SetPosition(0);
  return s;
}

namespace fs = std::filesystem;

fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::path(TARNIVO_TEST_TMP) / "core" / name;
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing, while create_directories can still
  // throw.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir;
}

std::string Quote(const fs::path& path) {
  std::string out = "'";
  for (char c : path.string()) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

CommandResult Run(const std::string& commandLine) {
  CommandResult result;
  // When popen fails, the result keeps exit code -1 and empty output.
  FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream failed, so this one check covers both opening and writing.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // The extra parentheses keep the first argument from being parsed as a function declaration.
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

namespace {

struct MemoryReader {
  const Bytes* data;
  std::size_t pos = 0;
};

int ReadFromMemory(GifFileType* gif, GifByteType* buffer, int count) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t left = reader->data->size() - reader->pos;
  // Hands out at most what is left: with 10 bytes, pos 8 and count 5 it copies 2, and it returns 0
  // once the data is used up.
  const std::size_t n = std::min<std::size_t>(left, static_cast<std::size_t>(count));
  std::memcpy(buffer, reader->data->data() + reader->pos, n);
  reader->pos += n;
  return static_cast<int>(n);
}

std::vector<Rgb> MapOf(const ColorMapObject* map) {
  std::vector<Rgb> out;
  // A null map, as for a frame without a local table, gives an empty vector.
  if (!map) return out;
  for (int i = 0; i < map->ColorCount; ++i)
    out.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  return out;
}

}  // namespace

GiflibImage GiflibDecode(const Bytes& bytes) {
  // The reader lives on this stack frame, and giflib reaches it through UserData until
  // DGifCloseFile below.
  MemoryReader reader{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (!gif) throw std::runtime_error(std::string("DGifOpen: ") + GifErrorString(error));
  if (DGifSlurp(gif) != GIF_OK) {
    // The message is copied before DGifCloseFile frees the handle it comes from.
    const std::string text = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    throw std::runtime_error("DGifSlurp: " + text);
  }
  GiflibImage image;
  image.width = gif->SWidth;
  image.height = gif->SHeight;
  image.colorResolution = gif->SColorResolution;
  image.background = gif->SBackGroundColor;
  image.aspect = gif->AspectByte;
  image.globalMap = MapOf(gif->SColorMap);
  image.globalSorted = gif->SColorMap && gif->SColorMap->SortFlag;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    GiflibFrame frame;
    frame.left = saved.ImageDesc.Left;
    frame.top = saved.ImageDesc.Top;
    frame.width = saved.ImageDesc.Width;
    frame.height = saved.ImageDesc.Height;
    frame.interlaced = saved.ImageDesc.Interlace;
    frame.localMap = MapOf(saved.ImageDesc.ColorMap);
    frame.pixels.assign(saved.RasterBits, saved.RasterBits + std::size_t(frame.width) * frame.height);
    GraphicsControlBlock gcb;
    // Without a control block the frame keeps delay -1, transparent index -1 and disposal 0.
    if (DGifSavedExtensionToGCB(gif, i, &gcb) == GIF_OK) {
      frame.delay = gcb.DelayTime;
      frame.transparentIndex = gcb.TransparentColor;
      frame.disposal = gcb.DisposalMode;
    }
    // Each block is paired with the one after it, so the loop stops one short of the end; a
    // matching pair in a later frame overwrites the count.
    for (int e = 0; e + 1 < saved.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = saved.ExtensionBlocks[e];
      const ExtensionBlock& data = saved.ExtensionBlocks[e + 1];
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && data.ByteCount >= 3 && data.Bytes[0] == 1)
        image.loopCount = data.Bytes[1] | (data.Bytes[2] << 8);
    }
    image.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return image;
}

std::vector<Bytes> MagickCoalescedFrames(const fs::path& file, int& width, int& height) {
  const CommandResult info = Run("identify -format '%W %H\\n' " + Quote(file));
  if (info.exitCode != 0) throw std::runtime_error("identify failed: " + info.output);
  std::istringstream lines(info.output);
  // Only the first line is parsed, so the size comes from the first frame's report.
  lines >> width >> height;
  const fs::path raw = file.string() + ".rgb";
  const CommandResult conv = Run("convert " + Quote(file) + " -coalesce rgb:" + Quote(raw));
  if (conv.exitCode != 0) throw std::runtime_error("convert failed: " + conv.output);
  const Bytes all = ReadFile(raw);
  const std::size_t frameBytes = std::size_t(width) * height * 3;
  std::vector<Bytes> frames;
  // A trailing piece shorter than a frame is dropped, and a zero frame size gives no frames
  // instead of looping forever. At 4 x 2 pixels a frame is 24 bytes.
  for (std::size_t at = 0; frameBytes > 0 && at + frameBytes <= all.size(); at += frameBytes)
    frames.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(at),
                        all.begin() + static_cast<std::ptrdiff_t>(at + frameBytes));
  return frames;
}

TGIFSubImage* AddFrame(TGIFImage& image, int left, int top, int width, int height, const Bytes& pixels,
                       const std::vector<std::int32_t>& localColors) {
  auto frame = std::make_unique<TGIFSubImage>(&image);
  frame->SetFrameBounds(left, top, width, height);
  for (std::int32_t c : localColors) frame->LocalColorTable().AppendColor(c);
  if (!pixels.empty()) {
    // The local colours are appended first, and the pixel count must match the frame's own data
    // size.
    if (static_cast<std::int64_t>(pixels.size()) != frame->PixelDataSize())
      throw std::runtime_error("AddFrame: pixel count does not match the size");
    std::memcpy(frame->PixelData(), pixels.data(), pixels.size());
  }
  TGIFSubImage* raw = frame.get();
  image.AppendFrame(frame.release());
  return raw;
}

void CollectWarnings(TGIFImage& image, std::vector<std::string>& into) {
  // The handler holds a reference to into, so the vector must outlive every warning the image
  // raises; any earlier handler is replaced.
  image.WarningHandler = [&into](TPersistent*, std::uint8_t, const std::string& message) {
    into.push_back(message);
  };
}

}  // namespace coretest
