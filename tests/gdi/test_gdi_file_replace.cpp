// Replacing a file whole: the content, the permissions, and what a failure at any point leaves.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <system_error>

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

// What stands at the name decides: a folder is refused before anything is made, whether it is
// there itself or a link leads to it, and the link stays; a link to a file or to nothing is
// replaced by the new file, and what it named is left alone.
TEST(ReplaceFile, ALinkAtTheNameIsReplacedUnlessItLeadsToAFolder) {
  enum class Kind { Folder, LinkToFolder, LinkToFile, Dangling };
  const struct {
    const char* name;
    Kind kind;
    bool refused;
    unsigned mode;  // of the new file, under a umask of 022
  } cases[] = {
      {"folder", Kind::Folder, true, 0},
      {"link to a folder", Kind::LinkToFolder, true, 0},
      {"link to a file", Kind::LinkToFile, false, 0604},
      {"dangling link", Kind::Dangling, false, 0644},
  };
  const mode_t umaskBefore = ::umask(022);
  for (const auto& c : cases) {
    for (const bool raising : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (raising ? ", raising face" : ", error-code face"));
      const fs::path dir = FreshDir(std::string("links-") + std::to_string(static_cast<int>(c.kind)));
      const fs::path out = dir / "out", elsewhere = dir / "elsewhere", target = out / "clip.gif";
      fs::create_directories(out);
      fs::create_directories(elsewhere / "shots");
      ::chmod((elsewhere / "shots").c_str(), 0755);
      WriteText(elsewhere / "shots" / "inside", "kept");
      WriteText(elsewhere / "named", "named file");
      ::chmod((elsewhere / "named").c_str(), 0604);
      switch (c.kind) {
        case Kind::Folder: fs::create_directory(target); break;
        case Kind::LinkToFolder: fs::create_symlink("../elsewhere/shots", target); break;
        case Kind::LinkToFile: fs::create_symlink("../elsewhere/named", target); break;
        case Kind::Dangling: fs::create_symlink("../elsewhere/none", target); break;
      }

      std::string failure;
      if (raising) {
        try {
          ReplaceFile(target, [](TStream& s) { WriteString(s, "new"); });
        } catch (const EFCreateError& e) {
          failure = e.what();
        }
      } else {
        std::error_code ec;
        if (!ReplaceFile(target, "new", std::nullopt, ec)) failure = ec.message();
      }

      if (c.refused) {
        EXPECT_EQ(failure, raising ? "Cannot create file \"" + target.string() + "\". Is a directory" : "Is a directory");
        EXPECT_EQ(fs::is_symlink(target), c.kind == Kind::LinkToFolder);
        if (c.kind == Kind::LinkToFolder) {
          std::error_code ec;
          EXPECT_EQ(fs::read_symlink(target, ec), "../elsewhere/shots");
        }
        EXPECT_TRUE(fs::is_directory(target));
        if (c.kind == Kind::Folder) {
          EXPECT_TRUE(fs::is_empty(target));
        }
      } else {
        EXPECT_EQ(failure, "");
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(ReadText(target), "new");
        EXPECT_EQ(ModeOf(target), c.mode);
      }
      // Nothing is made beside the name, and what a link led to is as it was.
      EXPECT_EQ(FolderNames(out), (std::set<std::string>{"clip.gif"}));
      EXPECT_EQ(FolderNames(elsewhere), (std::set<std::string>{"named", "shots"}));
      EXPECT_EQ(FolderNames(elsewhere / "shots"), (std::set<std::string>{"inside"}));
      EXPECT_EQ(ModeOf(elsewhere / "shots"), 0755u);
      EXPECT_EQ(ReadText(elsewhere / "named"), "named file");
      EXPECT_EQ(ModeOf(elsewhere / "named"), 0604u);
    }
  }
  ::umask(umaskBefore);
}

// The face that answers with an error code: the bytes as they are, the permission bits named
// (the umask does not apply to them), and a failure as its reason.
TEST(ReplaceFile, TheErrorCodeFaceWritesTheBytesWithTheNamedModeAndSaysWhyItFailed) {
  const fs::path dir = FreshDir("error-code");
  const fs::path target = dir / "file.bin";
  WriteText(target, "old");
  std::error_code ec;
  const mode_t before = ::umask(077);
  EXPECT_TRUE(ReplaceFile(target, std::string("new\0bytes", 9), fs::perms::owner_all | fs::perms::group_read, ec))
      << ec.message();
  ::umask(before);
  EXPECT_FALSE(ec);
  EXPECT_EQ(ReadText(target), std::string("new\0bytes", 9));
  EXPECT_EQ(ModeOf(target), 0740u);

  // A folder that is a file: nothing can be written, and nothing is left.
  EXPECT_FALSE(ReplaceFile(target / "inside", "x", fs::perms::owner_all, ec));
  EXPECT_EQ(ec, std::errc::not_a_directory);

  // A file-size limit cuts the write short: the old file stays as it was and no temporary is left.
  const auto outcome = testsupport::RunWithFileSizeLimit(1024, [&] {
    std::error_code e;
    if (!ReplaceFile(target, std::string(4096, 'x'), fs::perms::owner_all, e)) throw std::runtime_error(e.message());
  });
  EXPECT_TRUE(outcome.raised);
  EXPECT_EQ(outcome.message, "File too large");
  EXPECT_EQ(ReadText(target), std::string("new\0bytes", 9));
  EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"file.bin"}));
}

// A file the process may not write is not replaced, by either face, even where the folder would
// allow the rename (as root every file is writable, so the child gives up root first).
TEST(ReplaceFile, AReadOnlyTargetIsRefused) {
  const fs::path dir = FreshDir("read-only");
  ::chmod(dir.c_str(), 0777);
  WriteText(dir / "ro.bin", "read only");
  ::chmod((dir / "ro.bin").c_str(), 0444);
  const std::function<void()> faces[] = {
      [&] { ReplaceFile(dir / "ro.bin", [](TStream& s) { WriteString(s, "replaced"); }); },
      [&] {
        std::error_code ec;
        if (!ReplaceFile(dir / "ro.bin", "replaced", fs::perms::owner_all, ec)) throw std::runtime_error(ec.message());
      },
  };
  const std::string expected[] = {"Cannot create file \"" + (dir / "ro.bin").string() + "\". Permission denied",
                                  "Permission denied"};
  for (int face = 0; face < 2; ++face) {
    const auto outcome = testsupport::RunWithFileSizeLimit(RLIM_INFINITY, [&] {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) throw std::runtime_error("setuid");
      faces[face]();
    });
    EXPECT_TRUE(outcome.raised) << "face " << face;
    EXPECT_EQ(outcome.message, expected[face]);
    EXPECT_EQ(ReadText(dir / "ro.bin"), "read only");
    EXPECT_EQ(FolderNames(dir), (std::set<std::string>{"ro.bin"}));
  }
}

// Names up to a file name's 255 bytes are replaced: the temporary beside the target is shortened
// to fit, and a long UTF-8 name is cut between two characters, not inside one.
TEST(ReplaceFile, NamesNearTheLongestAFolderHoldsAreReplaced) {
  const fs::path dir = FreshDir("long-names");
  std::string umlauts;
  for (int i = 0; i < 127; ++i) umlauts += "\xC3\xBC";  // 254 bytes of two-byte characters
  const std::string names[] = {std::string(255, 'a'), umlauts};
  auto validUtf8 = [](const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
      const unsigned char lead = static_cast<unsigned char>(text[i]);
      const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
      if (length == 0 || i + length > text.size()) return false;
      for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
      i += length;
    }
    return true;
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name.substr(0, 4) + "... of " + std::to_string(name.size()) + " bytes");
    WriteText(dir / name, "old");
    ReplaceFile(dir / name, [&](TStream& s) {
      WriteString(s, "new");
      for (const std::string& beside : FolderNames(dir)) {
        EXPECT_LE(beside.size(), 255u);
        EXPECT_TRUE(validUtf8(beside));
      }
      EXPECT_EQ(FolderNames(dir).size(), 2u);  // the target and its temporary
    });
    EXPECT_EQ(ReadText(dir / name), "new");
    std::error_code ec;
    EXPECT_TRUE(ReplaceFile(dir / name, "again", std::nullopt, ec)) << ec.message();
    EXPECT_EQ(ReadText(dir / name), "again");
    EXPECT_EQ(FolderNames(dir), (std::set<std::string>{name}));
    fs::remove(dir / name);
  }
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
