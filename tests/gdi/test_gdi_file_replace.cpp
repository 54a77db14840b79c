// Replacing a file whole: the content, the permissions, and what a failure at any point leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "gdi/exceptions.h"
#include "gdi/file_replace.h"
#include "size_limited_child.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FileBytes;
using testsupport::FolderNames;

fs::path FreshDir(const std::string& name) {
  const fs::path dir = fs::path(TARNIVO_TEST_TMP) / "gdi-replace" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const fs::path& path) {
  const auto bytes = FileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

unsigned ModeOf(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xFFFFu;
}

void WriteString(TStream& stream, const std::string& text) {
  stream.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
}

TEST(ReplaceFile, NewFileTakesTheUmaskAndAnExistingOneKeepsItsMode) {
  const fs::path dir = FreshDir("modes");
  const mode_t before = ::umask(027);
  ReplaceFile(dir / "new.bin", [](TStream& s) { WriteString(s, "fresh"); });
  ::umask(before);
  EXPECT_EQ(ReadText(dir / "new.bin"), "fresh");
  EXPECT_EQ(ModeOf(dir / "new.bin"), 0640u);

  WriteText(dir / "old.bin", "the old content");
  ::chmod((dir / "old.bin").c_str(), 0604);
  ReplaceFile(dir / "old.bin", [](TStream& s) {
    WriteString(s, "new");
    // The stream is a real file: it can be read back and rewritten before it is committed.
    s.SetPosition(0);
    char first = 0;
    EXPECT_EQ(s.Read(&first, 1), 1);
    EXPECT_EQ(first, 'n');
    s.Seek(0, TSeekOrigin::soEnd);
  });
  EXPECT_EQ(ReadText(dir / "old.bin"), "new");
  EXPECT_EQ(ModeOf(dir / "old.bin"), 0604u);
  EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"new.bin", "old.bin"}));
}

TEST(ReplaceFile, AFailureOfTheWriterPassesOnAndLeavesTheTargetAlone) {
  const fs::path dir = FreshDir("writer-fails");
  WriteText(dir / "t.bin", "keep me");
  EXPECT_THROW(ReplaceFile(dir / "t.bin",
                           [](TStream& s) {
                             WriteString(s, "half of it");
                             throw EInvalidGraphic("the encoder gave up");
                           }),
               EInvalidGraphic);
  EXPECT_EQ(ReadText(dir / "t.bin"), "keep me");
  EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"t.bin"}));

  // Without a target the failed write leaves nothing at all.
  EXPECT_THROW(ReplaceFile(dir / "none.bin", [](TStream&) { throw EAbort(); }), EAbort);
  EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"t.bin"}));
}

TEST(ReplaceFile, PlacesThatCannotBeWrittenAreRefused) {
  const fs::path dir = FreshDir("refused");
  try {
    ReplaceFile(dir / "no-such-folder" / "x.bin", [](TStream& s) { WriteString(s, "x"); });
    ADD_FAILURE() << "a missing folder was accepted";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + (dir / "no-such-folder" / "x.bin").string() +
                                         "\". No such file or directory");
  }
  fs::create_directory(dir / "folder");
  EXPECT_THROW(ReplaceFile(dir / "folder", [](TStream& s) { WriteString(s, "x"); }), EFCreateError);
  EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"folder"}));
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

// A file the process may not write is not replaced, even where the folder would allow the rename
// (as root every file is writable, so the child gives up root first).
TEST(ReplaceFile, AReadOnlyTargetIsRefused) {
  const fs::path dir = FreshDir("read-only");
  ::chmod(dir.c_str(), 0777);
  WriteText(dir / "ro.bin", "read only");
  ::chmod((dir / "ro.bin").c_str(), 0444);
  const auto outcome = testsupport::RunWithFileSizeLimit(RLIM_INFINITY, [&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) throw std::runtime_error("setuid");
    ReplaceFile(dir / "ro.bin", [](TStream& s) { WriteString(s, "replaced"); });
  });
  EXPECT_TRUE(outcome.raised);
  EXPECT_EQ(outcome.message, "Cannot create file \"" + (dir / "ro.bin").string() + "\". Permission denied");
  EXPECT_EQ(ReadText(dir / "ro.bin"), "read only");
  EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"ro.bin"}));
}

// Out of room at the start, midway, in the last KiB or at the last byte (the flush): the save
// raises, and the old file is there byte for byte, with nothing beside it.
TEST(ReplaceFile, RunningOutOfRoomAnywhereKeepsTheOldFile) {
  const fs::path dir = FreshDir("out-of-room");
  const fs::path target = dir / "big.bin";
  std::string content;
  for (int i = 0; i < 10000; ++i) content += static_cast<char>('a' + i % 26);
  std::string old(12000, 'o');
  for (std::uint64_t limit : testsupport::FailingLimits(content.size())) {
    WriteText(target, old);
    const auto outcome = testsupport::RunWithFileSizeLimit(limit, [&] {
      ReplaceFile(target, [&](TStream& s) {
        for (std::size_t at = 0; at < content.size(); at += 100) WriteString(s, content.substr(at, 100));
      });
    });
    EXPECT_TRUE(outcome.raised) << "limit " << limit;
    EXPECT_EQ(outcome.message, "Cannot write file \"" + target.string() + "\". File too large") << "limit " << limit;
    EXPECT_EQ(ReadText(target), old) << "limit " << limit;
    EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"big.bin"})) << "limit " << limit;
  }
  // With room enough the same save goes through.
  const auto outcome = testsupport::RunWithFileSizeLimit(content.size(), [&] {
    ReplaceFile(target, [&](TStream& s) { WriteString(s, content); });
  });
  EXPECT_TRUE(outcome.returned) << outcome.message;
  EXPECT_EQ(ReadText(target), content);
}

}  // namespace
