// The probe's own behaviour: loading from the LibAV folder and nowhere else, its state before and
// after a file, and bad input answered with false and a reason instead of a crash.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "gdi/bitmap.h"
#include "video/av_probe.h"
#include "video_fixtures.h"

using namespace video_test;

namespace {

const std::string Source = "-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 ";

std::filesystem::path H264Clip() { return MakeClip("plain", "mp4", Source + "-c:v libx264 -g 12 -pix_fmt yuv420p"); }

std::filesystem::path EmptyFolder(const std::string& name) {
  const auto dir = ScratchFolder() / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class LoadedProbe : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(probe.LoadMediaLibraries(LibAVFolder())) << probe.LastError; }
  TAVProbe probe;
};

TEST(AVProbe, NewProbeHasNoFileAndSeeksToAnyFrame) {
  TAVProbe probe;
  EXPECT_FALSE(probe.MediaLibrariesLoaded());
  EXPECT_FALSE(probe.FrameDecoded);
  EXPECT_EQ(probe.CurrentFramePts, 0);
  EXPECT_EQ(probe.SeekFlags(), TAVProbe::SeekAny);
  EXPECT_EQ(probe.QueryFileInfo().Duration, -1);
  const TVideoStreamInfo v = probe.QueryVideoInfo();
  EXPECT_EQ(v.Width, -1);
  EXPECT_EQ(v.FrameRateDen, -1);
  EXPECT_EQ(v.StreamDuration, -1);
}

TEST(AVProbe, ChangeSeekFlagsSetsAndClearsOnlyItsTwoBits) {
  TAVProbe probe;
  probe.ChangeSeekFlags(4, false);
  EXPECT_EQ(probe.SeekFlags(), 0);
  probe.ChangeSeekFlags(1, true);
  EXPECT_EQ(probe.SeekFlags(), 1);
  probe.ChangeSeekFlags(4 | 1, true);
  EXPECT_EQ(probe.SeekFlags(), 5);
  probe.ChangeSeekFlags(2 | 8, true);  // byte and frame-number seeks would change what a time means
  EXPECT_EQ(probe.SeekFlags(), 5);
  probe.ChangeSeekFlags(1, false);
  EXPECT_EQ(probe.SeekFlags(), 4);
}

TEST(AVProbe, LoadFailsWithAReasonForAMissingOrBrokenLibAVFolder) {
  const auto empty = EmptyFolder("libav-empty");
  const auto broken = EmptyFolder("libav-broken");
  // Every file present but none of them a library.
  for (const auto& entry : std::filesystem::directory_iterator(LibAVFolder()))
    MakeFile("libav-broken/" + entry.path().filename().string(), "not a shared object\n");
  const auto noFormat = EmptyFolder("libav-without-avformat");
  for (const auto& entry : std::filesystem::directory_iterator(LibAVFolder()))
    if (entry.path().filename().string().rfind("libavformat", 0) != 0)
      std::filesystem::copy_file(entry.path(), noFormat / entry.path().filename());
  const auto noUtil = EmptyFolder("libav-without-myutil");
  for (const auto& entry : std::filesystem::directory_iterator(LibAVFolder()))
    if (entry.path().filename() != "libmyutil.so")
      std::filesystem::copy_file(entry.path(), noUtil / entry.path().filename());

  const struct {
    std::filesystem::path folder;
    const char* named;  // the reason names the library that failed
  } cases[] = {
      {empty, "libavutil"},
      {ScratchFolder() / "no-such-folder", "libavutil"},
      {"", "libavutil"},  // the current folder, never the system's library search
      {broken, "libavutil"},
      {noFormat, "libavformat"},
      {noUtil, "libmyutil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    TAVProbe probe;
    EXPECT_FALSE(probe.LoadMediaLibraries(c.folder));
    EXPECT_FALSE(probe.MediaLibrariesLoaded());
    EXPECT_NE(probe.LastError.find(c.named), std::string::npos) << probe.LastError;
    EXPECT_FALSE(probe.OpenMediaFile(H264Clip()));
    // The next attempt may try the right folder.
    EXPECT_TRUE(probe.LoadMediaLibraries(LibAVFolder())) << probe.LastError;
    EXPECT_TRUE(probe.MediaLibrariesLoaded());
  }
}

// The end of the last segment a library's program headers place in its file, as readelf reads them.
std::uint64_t SegmentsEnd(const std::filesystem::path& library) {
  int status = 0;
  std::istringstream lines(RunCommand("readelf -lW " + Quoted(library), status));
  EXPECT_EQ(status, 0);
  std::uint64_t end = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string type, offset, address, physical, size;
    if (fields >> type >> offset >> address >> physical >> size && type == "LOAD")
      end = std::max<std::uint64_t>(end, std::stoull(offset, nullptr, 16) + std::stoull(size, nullptr, 16));
  }
  return end;
}

// A LibAV folder of its own in which `name` holds `bytes`; the other files are links to the real ones.
std::filesystem::path LibAVWith(const std::string& folderName, const std::string& name, const std::string& bytes) {
  const auto dir = EmptyFolder(folderName);
  for (const auto& entry : std::filesystem::directory_iterator(LibAVFolder())) {
    const auto to = dir / entry.path().filename();
    if (entry.path().filename() == name) continue;
    std::error_code ec;
    std::filesystem::create_hard_link(entry.path(), to, ec);
    if (ec) std::filesystem::copy_file(entry.path(), to);
  }
  std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return dir;
}

// A damaged or wrong file in the folder gives false and a reason naming it, never a crash inside
// the loader; nothing of it stays behind, so the right folder loads afterwards, and the leak
// checker of the sanitizer build finds nothing when the process ends. Each load runs in a process
// of its own, so that one crash cannot hide the other cases, and the leak check sees only it.
TEST(AVProbe, ADamagedOrWrongLibraryInLibAVGivesFalseAndAReason) {
  // The children start from this process: it must not have loaded the libraries itself.
  if (void* loaded = dlopen((LibAVFolder() / "libavutil.so.57").c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
    dlclose(loaded);
    GTEST_SKIP() << "the LibAV libraries are loaded already; run this test in a process of its own";
  }
  struct Case {
    std::string folder, name, bytes;  // name: of the file replaced, which the reason names
    // Loaded before, with the folder the right one: the system's libavcodec, or (global) a library
    // that defines one of libavcodec's functions.
    const char* first = nullptr;
    bool global = false;
  };
  std::vector<Case> cases;
  const std::string libraries[] = {"libavutil.so.57", "libswresample.so.4", "libswscale.so.6",
                                   "libavcodec.so.59", "libavformat.so.59", "libmyutil.so"};
  for (const std::string& name : libraries) {
    const auto real = LibAVFolder() / name;
    ASSERT_TRUE(std::filesystem::exists(real)) << real;
    const std::string whole = ReadBytes(real);
    const std::uint64_t end = SegmentsEnd(real);
    ASSERT_GT(end, 4096u);
    ASSERT_LE(end, whole.size());
    // From a bare kilobyte to all but the last byte of the last segment.
    for (const std::uint64_t size : {std::uint64_t(1024), end / 3, end * 2 / 3, end - 1})
      cases.push_back({"cut-" + name + "-" + std::to_string(size), name, whole.substr(0, size)});
  }
  cases.push_back({"cut-myutil-2k", "libmyutil.so", ReadBytes(LibAVFolder() / "libmyutil.so").substr(0, 2048)});
  // Another FFmpeg library under the name: the loader would take the real one from the system.
  cases.push_back({"avformat-as-avcodec", "libavcodec.so.59", ReadBytes(LibAVFolder() / "libavformat.so.59")});
  cases.push_back({"swscale-as-avutil", "libavutil.so.57", ReadBytes(LibAVFolder() / "libswscale.so.6")});
  cases.push_back({"text-as-myutil", "libmyutil.so", "This is not a library.\n"});
  // A library for another class or machine.
  std::string other = ReadBytes(LibAVFolder() / "libswscale.so.6");
  other[4] = other[4] == 2 ? 1 : 2;  // EI_CLASS
  cases.push_back({"other-class", "libswscale.so.6", other});
  other = ReadBytes(LibAVFolder() / "libavformat.so.59");
  other[18] = char(other[18] ^ 0x40);  // e_machine
  cases.push_back({"other-machine", "libavformat.so.59", other});

  // The loader finds a library's dependencies by soname: with a namesake already in the process,
  // the folder's libavformat and myutil would be bound to it rather than to the folder's libavcodec.
  cases.push_back({"", "another libavcodec.so.59 is loaded already", "", "libavcodec.so.59"});
  // A definition in the global scope comes before the libraries' own.
  cases.push_back({"", "avcodec_open2 is bound to [^\n]*avcodec_interposer", "", TARNIVO_AVCODEC_INTERPOSER, true});

  GTEST_FLAG_SET(death_test_style, "fast");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first ? c.first : c.folder);
    const auto folder = c.first ? LibAVFolder() : LibAVWith("libav-" + c.folder, c.name, c.bytes);
    EXPECT_EXIT(
        {
          // Stays loaded to the end, so that what it brought along is not the probe's to account for.
          void* first = c.first ? dlopen(c.first, RTLD_NOW | (c.global ? RTLD_GLOBAL : RTLD_LOCAL)) : nullptr;
          if (c.first && !first) std::exit(2);
          TAVProbe bad;
          const bool loaded = bad.LoadMediaLibraries(folder);
          std::fprintf(stderr, "reason: %s\n", bad.LastError.c_str());
          TAVProbe good;
          const bool again = good.LoadMediaLibraries(LibAVFolder());
          std::fprintf(stderr, "then: %s\n", good.LastError.c_str());
          // With the first one still there, the right folder cannot load either.
          std::exit(!loaded && !bad.MediaLibrariesLoaded() && !bad.OpenMediaFile(H264Clip()) &&
                            again != (c.first != nullptr)
                        ? 0
                        : 1);
        },
        ::testing::ExitedWithCode(0), "reason: [^\n]*" + c.name);
    if (!c.first) std::filesystem::remove_all(folder);
  }
}

// A library built with a sanitizer needs that sanitizer's run-time library, which ends a program
// that does not carry it as soon as it is loaded: the folder check refuses it with a reason. A
// sanitizer build of the program carries it, and the check lets the library on to the loader.
TEST(AVProbe, ALibraryNeedingASanitizerTheProgramLacksIsRefusedBeforeLoading) {
  const auto folder = LibAVWith("libav-sanitized-myutil", "libmyutil.so", ReadBytes(TARNIVO_SANITIZED_MYUTIL));
#if defined(__SANITIZE_ADDRESS__)
  // Bound to fail later all the same: it is not myutil.
  const auto expected = ::testing::AllOf(::testing::HasSubstr("reason: "), ::testing::Not(::testing::HasSubstr("sanitizer")));
#else
  const auto expected = ::testing::HasSubstr("libmyutil.so: built with a sanitizer: it needs the address sanitizer's");
#endif
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        TAVProbe probe;
        const bool loaded = probe.LoadMediaLibraries(folder);
        std::fprintf(stderr, "reason: %s\n", probe.LastError.c_str());
        std::exit(loaded ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), expected);
  std::filesystem::remove_all(folder);
}

TEST_F(LoadedProbe, EveryFFmpegLibraryInTheProcessComesFromLibAV) {
  std::ifstream maps("/proc/self/maps");
  std::set<std::string> mapped;
  for (std::string line; std::getline(maps, line);) {
    const auto slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::filesystem::path file = line.substr(slash);
    const std::string name = file.filename().string();
    for (const char* lib : {"libavutil", "libswresample", "libswscale", "libavcodec", "libavformat", "libmyutil"})
      if (name.rfind(lib, 0) == 0) mapped.insert(std::filesystem::weakly_canonical(file).string());
  }
  EXPECT_EQ(mapped.size(), 6u);
  const std::string folder = std::filesystem::weakly_canonical(LibAVFolder()).string() + "/";
  for (const auto& file : mapped) EXPECT_EQ(file.rfind(folder, 0), 0u) << file;
}

TEST_F(LoadedProbe, WithoutAFileNothingIsDeliveredAndNothingSeeks) {
  EXPECT_FALSE(probe.DecodeNextFrame(-1));
  EXPECT_EQ(probe.LastError, "file not loaded.");
  EXPECT_EQ(probe.CurrentFramePts, -1);
  EXPECT_FALSE(probe.FrameDecoded);
  EXPECT_FALSE(probe.SeekToTime(-1, 0));
  EXPECT_EQ(probe.LastError, "file not loaded.");
}

TEST_F(LoadedProbe, DecodesTwentyFourBitFramesOfTheVideosSizeAndKeepsTheLastAtTheEnd) {
  ASSERT_TRUE(probe.OpenMediaFile(H264Clip())) << probe.LastError;
  EXPECT_EQ(probe.CurrentFramePts, -1);
  ASSERT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;
  EXPECT_TRUE(probe.FrameDecoded);
  EXPECT_EQ(probe.CurrentFramePts, 0);
  EXPECT_EQ(probe.LastDecodedFrame().PixelFormat(), pf24bit);
  EXPECT_EQ(probe.LastDecodedFrame().Width(), 160);
  EXPECT_EQ(probe.LastDecodedFrame().Height(), 120);

  std::int64_t last = -1;
  while (probe.DecodeNextFrame(-1)) last = probe.CurrentFramePts;
  EXPECT_EQ(last, 1960000);  // the 50th frame at 25 per second
  EXPECT_EQ(probe.LastError, "stream eof reached.");
  EXPECT_EQ(probe.CurrentFramePts, -1);
  EXPECT_FALSE(probe.FrameDecoded);
  EXPECT_EQ(probe.LastDecodedFrame().Width(), 160);  // still the last picture
  // The end stays the end until a seek.
  EXPECT_FALSE(probe.DecodeNextFrame(-1));
  EXPECT_EQ(probe.LastError, "stream eof reached.");
  probe.ChangeSeekFlags(TAVProbe::SeekBackward, true);
  ASSERT_TRUE(probe.SeekToTime(-1, 0)) << probe.LastError;
  ASSERT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;
  EXPECT_EQ(probe.CurrentFramePts, 0);
}

TEST_F(LoadedProbe, OpeningAFileClosesTheLastOneAndEmptiesTheFrame) {
  ASSERT_TRUE(probe.OpenMediaFile(H264Clip())) << probe.LastError;
  ASSERT_TRUE(probe.DecodeNextFrame(-1));
  ASSERT_TRUE(probe.DecodeNextFrame(-1));
  ASSERT_FALSE(probe.LastDecodedFrame().Empty());

  ASSERT_TRUE(probe.OpenMediaFile(H264Clip())) << probe.LastError;
  EXPECT_TRUE(probe.LastDecodedFrame().Empty());
  EXPECT_EQ(probe.CurrentFramePts, -1);
  EXPECT_FALSE(probe.FrameDecoded);
  ASSERT_TRUE(probe.DecodeNextFrame(-1));
  EXPECT_EQ(probe.CurrentFramePts, 0);  // the new file starts from its beginning

  // A file that cannot be read still closes the one before.
  EXPECT_FALSE(probe.OpenMediaFile(MakeFile("plain.txt", "just some text\n")));
  EXPECT_FALSE(probe.LastError.empty());
  EXPECT_EQ(probe.QueryFileInfo().Duration, -1);
  EXPECT_FALSE(probe.DecodeNextFrame(-1));
  EXPECT_EQ(probe.LastError, "file not loaded.");
}

TEST_F(LoadedProbe, PicturesKeepTheirOwnSizeWhenTheStreamChangesSize) {
  const auto small = MakeClip("small", "ts", "-f lavfi -i testsrc2=size=160x120:rate=25:duration=0.5 -c:v mpeg2video");
  const auto large = MakeClip("large", "ts", "-f lavfi -i testsrc2=size=320x240:rate=25:duration=0.5 -c:v mpeg2video");
  const auto joined = MakeFile("joined.ts", ReadBytes(small) + ReadBytes(large));
  ASSERT_TRUE(probe.OpenMediaFile(joined)) << probe.LastError;
  EXPECT_EQ(probe.QueryVideoInfo().Width, 160);
  std::set<std::pair<int, int>> sizes;
  int frames = 0;
  while (probe.DecodeNextFrame(-1) && ++frames < 100)
    sizes.insert({probe.LastDecodedFrame().Width(), probe.LastDecodedFrame().Height()});
  EXPECT_EQ(sizes, (std::set<std::pair<int, int>>{{160, 120}, {320, 240}}));
}

// A run of damaged pictures at the start: the first decode gives up after 256 of them with FFmpeg's
// reason, and the next goes on to the first sound picture, however the file was looked at when
// it opened.
TEST_F(LoadedProbe, DamagedPicturesAtTheStartFailTheFirstDecodeWithTheirReason) {
  std::string bytes = ReadBytes(MakeClip("damaged-start", "avi",
                                         "-f lavfi -i testsrc2=size=16x16:rate=25 -frames:v 310 -c:v mjpeg"));
  // The pictures are the chunks of the "movi" list; the first 300 are blanked out.
  std::size_t at = bytes.find("movi");
  ASSERT_NE(at, std::string::npos);
  at += 4;
  for (int blanked = 0; blanked < 300; ++blanked) {
    ASSERT_LE(at + 8, bytes.size());
    ASSERT_EQ(bytes.substr(at, 4), "00dc");
    const std::size_t size = std::uint8_t(bytes[at + 4]) | std::uint8_t(bytes[at + 5]) << 8 |
                             std::uint8_t(bytes[at + 6]) << 16 | std::size_t(std::uint8_t(bytes[at + 7])) << 24;
    std::fill_n(bytes.begin() + std::ptrdiff_t(at + 8), size, '\0');
    at += 8 + size + size % 2;
  }
  ASSERT_TRUE(probe.OpenMediaFile(MakeFile("damaged-start.avi", bytes))) << probe.LastError;
  EXPECT_FALSE(probe.DecodeNextFrame(-1));
  EXPECT_EQ(probe.LastError, "Invalid data found when processing input");
  ASSERT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;
  EXPECT_EQ(probe.CurrentFramePts, 12000000);  // the 301st picture at 25 a second
}

TEST_F(LoadedProbe, AFileWithoutVideoOpensButHasNoVideoValuesAndNoFrames) {
  const std::filesystem::path files[] = {
      MakeClip("tone", "m4a", "-f lavfi -i sine=duration=1.5 -c:a aac"),
      // Cover art is a picture stream of one frame, not a video.
      MakeClip("cover", "mp3", "-f lavfi -i sine=duration=1.5 -f lavfi -i testsrc2=size=64x64:duration=0.04 "
               "-map 0 -map 1 -c:a libmp3lame -c:v mjpeg -frames:v 1 -disposition:v attached_pic"),
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(probe.OpenMediaFile(file)) << probe.LastError;
    EXPECT_GT(probe.QueryFileInfo().Duration, 1400000);
    const TVideoStreamInfo v = probe.QueryVideoInfo();
    EXPECT_EQ(v.Width, -1);
    EXPECT_EQ(v.Height, -1);
    EXPECT_EQ(v.FrameRateNum, -1);
    EXPECT_EQ(v.FrameRateDen, -1);
    EXPECT_EQ(v.StreamDuration, -1);
    EXPECT_FALSE(probe.DecodeNextFrame(-1));
    EXPECT_FALSE(probe.LastError.empty());
    EXPECT_FALSE(probe.SeekToTime(-1, 1500000));
    EXPECT_EQ(probe.LastError, "could not seek to position 1.500");
  }
}

// Bad input answers false with a reason; whatever opens ends its decoding cleanly.
TEST_F(LoadedProbe, BadInputGivesFalseAndAReasonNeverACrash) {
  const std::string whole = ReadBytes(H264Clip());
  const std::string fastStart = ReadBytes(MakeClip("faststart", "mp4", Source + "-c:v libx264 -g 12 -movflags +faststart"));
  std::mt19937 random(7);
  std::string noise(64 * 1024, '\0');
  for (char& c : noise) c = char(random());

  const struct {
    std::filesystem::path file;
    bool opens;
  } cases[] = {
      {MakeFile("notes.txt", "This is not a video.\nJust two lines.\n"), false},
      {MakeFile("empty.mp4", ""), false},
      {MakeFile("cut-before-index.mp4", whole.substr(0, whole.size() / 2)), false},  // index at the end
      {MakeFile("cut-in-data.mp4", fastStart.substr(0, fastStart.size() * 6 / 10)), true},
      {MakeFile("noise.mp4", noise), false},
      {MakeFile("noise.avi", noise), false},
      {MakeFile("noise.mkv", noise), false},
      {MakeFile("header-then-noise.mp4", whole.substr(0, 64) + noise), false},
      {ScratchFolder() / "does-not-exist.mp4", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const bool opened = probe.OpenMediaFile(c.file);
    EXPECT_EQ(opened, c.opens) << probe.LastError;
    if (!opened) {
      EXPECT_FALSE(probe.LastError.empty());
      continue;
    }
    int frames = 0;
    while (probe.DecodeNextFrame(-1)) ASSERT_LT(++frames, 1000);
    EXPECT_FALSE(probe.FrameDecoded);
    EXPECT_FALSE(probe.LastError.empty());
  }
}

TEST_F(LoadedProbe, SeeksFarOutsideTheVideoDoNoHarm) {
  ASSERT_TRUE(probe.OpenMediaFile(H264Clip())) << probe.LastError;
  probe.ChangeSeekFlags(TAVProbe::SeekBackward, true);
  for (std::int64_t t : {INT64_MIN, std::int64_t(-5000000), std::int64_t(3600000000), INT64_MAX}) {
    SCOPED_TRACE(t);
    if (!probe.SeekToTime(-1, t)) {
      EXPECT_EQ(probe.LastError.rfind("could not seek to position ", 0), 0u);
    }
    int frames = 0;
    while (probe.DecodeNextFrame(-1)) ASSERT_LT(++frames, 100);
    EXPECT_EQ(probe.LastError, "stream eof reached.");
  }
  // The probe still seeks and decodes normally afterwards.
  ASSERT_TRUE(probe.SeekToTime(-1, 1000000)) << probe.LastError;
  ASSERT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;
  EXPECT_LE(probe.CurrentFramePts, 1000000);
}

TEST_F(LoadedProbe, AVideoShorterThanAFrameGivesItsOneFrameThenTheEnd) {
  ASSERT_TRUE(probe.OpenMediaFile(MakeClip("blink", "mp4", "-f lavfi -i testsrc2=size=160x120:rate=25:duration=0.01 -c:v libx264")))
      << probe.LastError;
  EXPECT_EQ(probe.QueryFileInfo().Duration, 40000);
  EXPECT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;
  EXPECT_FALSE(probe.DecodeNextFrame(-1));
  EXPECT_EQ(probe.LastError, "stream eof reached.");
}

TEST_F(LoadedProbe, NamesAreLocalFilesNeverProtocols) {
  // FFmpeg would read "pipe:0" as standard input and "concat:a|b" as a list of inputs.
  EXPECT_FALSE(probe.OpenMediaFile("pipe:0"));
  const auto clip = H264Clip();
  EXPECT_FALSE(probe.OpenMediaFile("concat:" + clip.string()));
  EXPECT_FALSE(probe.LastError.empty());
  // A local file whose name has a colon in it is still that file.
  const auto colon = ScratchFolder() / "clip:copy.mp4";
  std::filesystem::copy_file(clip, colon, std::filesystem::copy_options::overwrite_existing);
  EXPECT_TRUE(probe.OpenMediaFile(colon)) << probe.LastError;
}

// --- pictures that declare a size beyond the probe's limit ------------------------------------------

void PutBigEndian(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
  for (int k = 0; k < size; ++k) bytes[at + std::size_t(k)] = char(value >> (8 * (size - 1 - k)));
}

void PutLittleEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + std::size_t(k)] = char(value >> (8 * k));
}

std::uint32_t Crc32(const std::string& bytes, std::size_t at, std::size_t length) {
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = at; i < at + length; ++i) {
    crc ^= std::uint8_t(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Where a fixture declares its new size: its container's headers, its pictures, or its pictures
// after the first.
enum Declared : unsigned { InContainer = 1, InPictures = 2, InLaterPictures = 4 };

// A clip whose headers declare width x height: the sizes of a QuickTime track (tkhd, stsd), of an
// AVI stream (avih, strf), of PNG pictures (IHDR, with its checksum) and of JPEG ones (SOF0).
std::filesystem::path Declaring(const std::string& name, const std::filesystem::path& clip, int width, int height,
                                unsigned where) {
  std::string bytes = ReadBytes(clip);
  auto each = [&](const std::string& tag, const auto& patch) {
    int seen = 0;
    for (std::size_t at = bytes.find(tag); at != std::string::npos; at = bytes.find(tag, at + 1)) patch(at, seen++);
  };
  const auto w = std::uint32_t(width), h = std::uint32_t(height);
  if (where & InContainer) {
    each("tkhd", [&](std::size_t at, int) {
      PutBigEndian(bytes, at - 4 + 84, w << 16, 4);
      PutBigEndian(bytes, at - 4 + 88, h << 16, 4);
    });
    each("stsd", [&](std::size_t at, int) {
      PutBigEndian(bytes, at - 4 + 48, w, 2);
      PutBigEndian(bytes, at - 4 + 50, h, 2);
    });
    each("avih", [&](std::size_t at, int) {
      PutLittleEndian(bytes, at + 8 + 32, w);
      PutLittleEndian(bytes, at + 8 + 36, h);
    });
    each("strf", [&](std::size_t at, int) {
      PutLittleEndian(bytes, at + 8 + 4, w);
      PutLittleEndian(bytes, at + 8 + 8, h);
    });
  }
  if (where & (InPictures | InLaterPictures)) {
    const int from = where & InLaterPictures ? 1 : 0;
    each("IHDR", [&](std::size_t at, int k) {
      if (k < from) return;
      PutBigEndian(bytes, at + 4, w, 4);
      PutBigEndian(bytes, at + 8, h, 4);
      PutBigEndian(bytes, at + 17, Crc32(bytes, at, 17), 4);
    });
    each(std::string("\xff\xc0", 2), [&](std::size_t at, int k) {
      if (k < from) return;
      PutBigEndian(bytes, at + 5, h, 2);
      PutBigEndian(bytes, at + 7, w, 2);
    });
  }
  return MakeFile(name, bytes);
}

struct GiantCase {
  std::filesystem::path file;
  bool opens;     // refused when it is decoded rather than at open
  int delivered;  // pictures delivered before the refusal
};

std::vector<GiantCase> GiantCases() {
  const std::string small = "-f lavfi -i testsrc2=size=64x48:rate=5 -frames:v 2 ";
  const auto png = MakeClip("small-png", "mov", small + "-c:v png");
  const auto mjpeg = MakeClip("small-mjpeg", "mov", small + "-c:v mjpeg");
  const auto ffv1 = MakeClip("small-ffv1", "avi", small + "-c:v ffv1");
  return {
      {Declaring("png-12000.mov", png, 12000, 12000, InContainer | InPictures), false, 0},
      {Declaring("png-16000.mov", png, 16000, 16000, InContainer | InPictures), false, 0},
      {Declaring("png-30000.mov", png, 30000, 30000, InContainer | InPictures), false, 0},
      {Declaring("mjpeg-17000.mov", mjpeg, 17000, 17000, InContainer | InPictures), false, 0},
      {Declaring("ffv1-17000.avi", ffv1, 17000, 17000, InContainer), false, 0},
      {Declaring("ffv1-16400x48.avi", ffv1, 16400, 48, InContainer), false, 0},
      // The container declares the small size; the pictures declare the giant one.
      {Declaring("png-inside-12000.mov", png, 12000, 12000, InPictures), true, 0},
      {Declaring("png-grows.mov", png, 12000, 12000, InLaterPictures), true, 1},
  };
}

// A picture beyond the limit is refused when the file declares it, or when the decoder meets it,
// with the reason; the reason stays until a seek, and the pictures before it are delivered.
TEST_F(LoadedProbe, APictureBeyondTheSizeLimitIsRefusedWithItsReason) {
  for (const GiantCase& c : GiantCases()) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(probe.OpenMediaFile(c.file), c.opens) << probe.LastError;
    if (!c.opens) {
      EXPECT_EQ(probe.LastError, "picture size out of range");
      continue;
    }
    for (int k = 0; k < c.delivered; ++k) {
      ASSERT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;
      EXPECT_EQ(probe.LastDecodedFrame().Width(), 64);
    }
    for (int again = 0; again < 2; ++again) {
      EXPECT_FALSE(probe.DecodeNextFrame(-1));
      EXPECT_EQ(probe.LastError, "picture size out of range");
    }
    if (c.delivered > 0) {
      probe.ChangeSeekFlags(TAVProbe::SeekBackward, true);
      ASSERT_TRUE(probe.SeekToTime(-1, 0)) << probe.LastError;
      EXPECT_TRUE(probe.DecodeNextFrame(-1)) << probe.LastError;
    }
  }
}

// Opening such a file and decoding from it takes no more memory than a small video does: each
// case runs in a process of its own, whose peak resident size the system reports when it ends.
TEST(AVProbe, APictureBeyondTheSizeLimitTakesNoMemoryOfItsSize) {
  for (const GiantCase& c : GiantCases()) {
    SCOPED_TRACE(c.file);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TAVProbe probe;
      if (probe.LoadMediaLibraries(LibAVFolder()) && probe.OpenMediaFile(c.file))
        for (int k = 0; k < 4; ++k) probe.DecodeNextFrame(-1);
      _exit(probe.LastError == "picture size out of range" ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_LT(usage.ru_maxrss, 400 * 1024) << "peak resident KiB";
  }
}

}  // namespace
