#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "gdi/exceptions.h"
#include "gdi/stream.h"

namespace {

std::filesystem::path TempFile(const char* name) {
  const auto dir = std::filesystem::path(TARNIVO_TEST_TMP) / "gdi";
  std::filesystem::create_directories(dir);
  return dir / name;
}

// The same behaviour is asked of both kinds of stream.
void ExerciseStream(TStream& s) {
  const std::uint8_t abc[3] = {'a', 'b', 'c'};
  EXPECT_EQ(s.Write(abc, 3), 3);
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(s.Size(), 3);

  // Seeking past the end is allowed; reading there gives nothing, writing fills the gap with zeros.
  EXPECT_EQ(s.Seek(5, TSeekOrigin::soCurrent), 8);
  std::uint8_t buf[8] = {};
  EXPECT_EQ(s.Read(buf, 4), 0);
  EXPECT_EQ(s.Write(abc, 1), 1);
  EXPECT_EQ(s.Size(), 9);
  s.SetPosition(0);
  EXPECT_EQ(s.Read(buf, 8), 8);
  const std::uint8_t want[8] = {'a', 'b', 'c', 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(buf, want, 8), 0);

  EXPECT_EQ(s.Seek(-2, TSeekOrigin::soEnd), 7);
  EXPECT_EQ(s.Read(buf, 10), 2);  // a short read returns what there was
  EXPECT_EQ(buf[1], 'a');
  s.SetPosition(6);
  EXPECT_THROW(s.ReadBuffer(buf, 4), EReadError);

  s.SetSize(2);
  EXPECT_EQ(s.Size(), 2);
  s.SetPosition(0);
  EXPECT_EQ(s.Read(buf, 8), 2);
}

}  // namespace

TEST(Streams, MemoryStream) {
  TMemoryStream s;
  ExerciseStream(s);
  // A negative position is not a position: it stops at 0.
  EXPECT_EQ(s.Seek(-10, TSeekOrigin::soBeginning), 0);
  TMemoryStream copy;
  s.SetPosition(1);
  copy.CopyFrom(s, 0);  // count 0 copies the whole stream from its start
  EXPECT_EQ(copy.Bytes(), s.Bytes());
}

TEST(Streams, FileStream) {
  const auto path = TempFile("stream.bin");
  {
    TFileStream s(path, TFileMode::fmCreate);
    ExerciseStream(s);
  }
  EXPECT_EQ(std::filesystem::file_size(path), 2u);
  TFileStream reader(path, TFileMode::fmOpenRead);
  std::uint8_t buf[2];
  reader.ReadBuffer(buf, 2);
  EXPECT_EQ(buf[0], 'a');
  EXPECT_EQ(reader.Write(buf, 1), 0) << "a read-only stream writes nothing";
  EXPECT_THROW(reader.WriteBuffer(buf, 1), EWriteError);
}

TEST(Streams, OpeningFailures) {
  const auto missing = TempFile("no-such-dir") / "x.bin";
  EXPECT_THROW(TFileStream(missing, TFileMode::fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(missing, TFileMode::fmCreate), EFCreateError);
}
