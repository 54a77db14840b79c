// The first run's private copy without a window: which folders may hold it, the folders it makes
// and takes away again, and what is started. Another user is played by a child process that
// drops to "nobody" where the test runs as root; elsewhere those cases say why they are skipped.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "install_env.h"
#include "newer_calls_refused.h"
#include "os/program_start.h"
#include "private_copy.h"

namespace fs = std::filesystem;
using namespace install_test;
using uninstall::TCopyBase;
using uninstall::TCopyOutcome;
using uninstall::TCopyRequest;

namespace {

constexpr uid_t kNobody = 65534;
constexpr fs::perms kOpenToRead = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec;

// Starts recorded and answered by the test: the copy's folder is left as the start found it.
struct AnsweredStarts {
  std::vector<os::ProgramStartRequest> Started;
  std::function<bool(const os::ProgramStartRequest&)> Answer = [](const os::ProgramStartRequest&) { return true; };

  AnsweredStarts() {
    os::SetProgramStarter([this](const os::ProgramStartRequest& r) {
      Started.push_back(r);
      return Answer(r);
    });
  }
  ~AnsweredStarts() { os::SetProgramStarter({}); }
  AnsweredStarts(const AnsweredStarts&) = delete;
  AnsweredStarts& operator=(const AnsweredStarts&) = delete;
};

struct Mode {
  uid_t owner;
  mode_t mode;
};

Mode ModeOf(const fs::path& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return {static_cast<uid_t>(-1), 0};
  return {st.st_uid, static_cast<mode_t>(st.st_mode & 07777)};
}

// A program that tells the file marker that it ran, who it is and what it was given.
std::string Reporter(const fs::path& marker, const std::string& who) {
  return "#!/bin/sh\nprintf '" + who + " %s\\n' \"$1\" > " + Quoted(marker) + "\n";
}

// Runs act in a child process as the user nobody; the child's exit status is act's answer.
int AsNobody(const std::function<int()>& act) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(100);
    _exit(act());
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PrivateCopy : public ::testing::Test {
protected:
  void SetUp() override {
    home = std::make_unique<TestHome>();
    install = home->Root / "Tarnivo";
    program = home->Root / "running program";
    WriteFile(program, "the bytes of the running program");
    WriteFile(install / "Uninstall.txt", list);
    fallback = home->Root / "fallback";
    fs::create_directories(fallback);
    fs::permissions(fallback, fs::perms::owner_all);
  }

  TCopyRequest Request(std::vector<TCopyBase> bases) const { return {install, program, std::move(bases)}; }

  // A folder made for a case, with exactly the mode given, and given to another user if theirs.
  static fs::path Folder(const fs::path& path, fs::perms mode, bool theirs = false) {
    fs::create_directories(path);
    fs::permissions(path, mode);
    if (theirs) {
      EXPECT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    }
    return path;
  }

  // The copy started from a private folder directly in base, holding both originals' bytes, and
  // named by the base's path without links.
  void ExpectCopyIn(const TCopyOutcome& outcome, const AnsweredStarts& starts, const fs::path& base) const {
    ASSERT_TRUE(outcome.Started);
    ASSERT_EQ(starts.Started.size(), 1u);
    const fs::path copy = starts.Started[0].Program;
    EXPECT_EQ(copy, outcome.Copy);
    EXPECT_GE(starts.Started[0].ProgramFd, 0);  // started through its descriptor, not its name
    EXPECT_EQ(copy.filename(), "IrvelUtemp");
    EXPECT_EQ(copy.parent_path().parent_path(), fs::canonical(base));
    EXPECT_EQ(starts.Started[0].Arguments, std::vector<std::string>{install.string()});
    const Mode folder = ModeOf(copy.parent_path());
    EXPECT_EQ(folder.owner, geteuid());
    EXPECT_EQ(folder.mode, 0700u);
    EXPECT_EQ(ReadFile(copy), ReadFile(program));
    EXPECT_EQ(ReadFile(copy.parent_path() / "Uninstall.txt"), list);
  }

  std::unique_ptr<TestHome> home;
  fs::path install, program, fallback;
  const std::string list = "Pellimor Uninstall\r\n/opt/Tarnivo/Tarnivo\r\n";
};

}  // namespace

// A folder is used only when nobody else can move what we make in it: the user's own with no
// write for anyone else, or one open to all where the sticky bit keeps each name to its owner. Any
// other folder is named with the reason, and the next one is used.
TEST_F(PrivateCopy, OnlyAFolderWhereNobodyElseCanMoveTheCopyHoldsIt) {
  const bool root = geteuid() == 0;
  const fs::path r = home->Root;
  WriteFile(r / "a file", "x");
  const struct {
    const char* name;
    std::function<fs::path()> make;
    const char* refusal;  // nullptr: the copy is made there
    bool givenAway;       // needs a second user
  } cases[] = {
      {"the user's own, closed to others", [&] { return Folder(r / "own", fs::perms::owner_all); }, nullptr, false},
      {"the user's own, open to all without the sticky bit",
       [&] { return Folder(r / "open", fs::perms::all); }, "other users may write in it", false},
      {"the user's own, open to its group", [&] { return Folder(r / "group", fs::perms::owner_all | fs::perms::group_all); },
       "other users may write in it", false},
      {"open to all with the sticky bit", [&] { return Folder(r / "sticky", fs::perms::all | fs::perms::sticky_bit); },
       nullptr, false},
      {"a link to a folder of the user's own",
       [&] {
         fs::create_directory_symlink(Folder(r / "linked", fs::perms::owner_all), r / "link");
         return r / "link";
       },
       nullptr, false},
      {"another user's", [&] { return Folder(r / "theirs", kOpenToRead, true); }, "it belongs to another user", true},
      {"another user's, open to all with the sticky bit",
       [&] { return Folder(r / "their sticky", fs::perms::all | fs::perms::sticky_bit, true); }, "it belongs to another user",
       true},
      {"missing", [&] { return r / "missing"; }, "No such file or directory", false},
      {"a file", [&] { return r / "a file"; }, "Not a directory", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.givenAway && !root) {
      std::printf("skipped \"%s\": only root can give a folder to another user\n", c.name);
      continue;
    }
    const fs::path folder = c.make();
    AnsweredStarts starts;
    const TCopyOutcome outcome = uninstall::StartPrivateCopy(Request({{folder}, {fallback}}));
    if (!c.refusal) {
      ExpectCopyIn(outcome, starts, folder);
      EXPECT_TRUE(outcome.Refusals.empty());
      fs::remove_all(outcome.Copy.parent_path());
      continue;
    }
    ExpectCopyIn(outcome, starts, fallback);
    ASSERT_EQ(outcome.Refusals.size(), 1u);
    EXPECT_EQ(outcome.Refusals[0].Folder, folder);
    EXPECT_EQ(outcome.Refusals[0].Reason, c.refusal);
    std::error_code ec;
    if (fs::is_directory(folder, ec)) {
      EXPECT_TRUE(fs::is_empty(folder));
    }
    fs::remove_all(outcome.Copy.parent_path());
  }
}

// The user's cache folder need not exist: it is made, with every missing folder above it, with
// mode 0700 when it is needed. Where no folder works, the folders this run made go again, and a
// cache folder that was there before stays.
TEST_F(PrivateCopy, ACacheFolderMadeForTheCopyIsPrivateAndGoesWhenNoFolderWorks) {
  const fs::path open = Folder(home->Root / "open", fs::perms::all);
  const fs::path cache = home->Root / "new home" / ".cache";
  {
    AnsweredStarts starts;
    const TCopyOutcome outcome = uninstall::StartPrivateCopy(Request({{open}, {cache, true}}));
    ExpectCopyIn(outcome, starts, cache);
    for (const fs::path& made : {cache, cache.parent_path()}) {
      EXPECT_EQ(ModeOf(made).mode, 0700u) << made;
      EXPECT_EQ(ModeOf(made).owner, geteuid()) << made;
    }
  }
  fs::remove_all(cache.parent_path());
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "the cache folder was there" : "the cache folder was made");
    if (existed) Folder(cache, fs::perms::owner_all);
    AnsweredStarts starts;
    starts.Answer = [](const os::ProgramStartRequest&) { return false; };
    const TCopyOutcome outcome = uninstall::StartPrivateCopy(Request({{open}, {cache, true}}));
    EXPECT_FALSE(outcome.Started);
    EXPECT_EQ(starts.Started.size(), 1u);
    ASSERT_EQ(outcome.Refusals.size(), 2u);
    EXPECT_EQ(outcome.Refusals[0].Reason, "other users may write in it");
    EXPECT_EQ(outcome.Refusals[1].Folder, cache);
    EXPECT_EQ(outcome.Refusals[1].Reason, "the copy could not be started");
    EXPECT_EQ(fs::exists(cache), existed);
    EXPECT_EQ(fs::exists(cache.parent_path()), existed);
    if (existed) {
      EXPECT_TRUE(fs::is_empty(cache));
    }
  }
}

// A cache folder that was missing when the folders were named, and that another user made before
// it was needed, is checked like any other right before the private folder would be made in it.
TEST_F(PrivateCopy, ACacheFolderAnotherUserMadeInTheMeantimeIsNotUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  const fs::path cache = home->Root / "home" / ".cache";
  fs::create_directories(cache.parent_path());
  AnsweredStarts starts;
  // The start from the first folder fails, and meanwhile the cache folder appears.
  starts.Answer = [&](const os::ProgramStartRequest&) {
    Folder(cache, fs::perms::all, true);
    return false;
  };
  const TCopyOutcome outcome = uninstall::StartPrivateCopy(Request({{fallback}, {cache, true}}));
  EXPECT_FALSE(outcome.Started);
  EXPECT_EQ(starts.Started.size(), 1u);
  ASSERT_EQ(outcome.Refusals.size(), 2u);
  EXPECT_EQ(outcome.Refusals[1].Folder, cache);
  EXPECT_EQ(outcome.Refusals[1].Reason, "it belongs to another user");
  EXPECT_TRUE(fs::is_empty(cache));  // nothing made in it, and it is not ours to remove
  EXPECT_EQ(ModeOf(cache).owner, kNobody);
}

// After the private folder is checked, nothing is looked up by its name: the copies are written
// into the folder that was made, compared there, and the copy started through its descriptor. A
// folder or a file renamed into their place on the way is never written, nor started.
TEST_F(PrivateCopy, WhatIsRenamedIntoThePlaceOfTheCopyOrItsFolderIsNotStarted) {
  const fs::path marker = home->Root / "started";
  WriteFile(program, Reporter(marker, "genuine"));
  const std::string planted = Reporter(marker, "planted");
  const auto plantFolder = [&](const fs::path& folder) {
    fs::rename(folder, folder.string() + " moved");
    WriteFile(folder / "IrvelUtemp", planted);
    WriteFile(folder / "Uninstall.txt", list);
    fs::permissions(folder / "IrvelUtemp", fs::perms::owner_all);
  };
  const struct {
    const char* name;
    uninstall::TCopyStep step;
    std::function<void(const fs::path&)> swap;
  } cases[] = {
      {"the folder replaced as soon as it is made", uninstall::TCopyStep::FolderMade, plantFolder},
      {"the folder replaced before the start", uninstall::TCopyStep::CopiesChecked, plantFolder},
      {"another program renamed over the copy", uninstall::TCopyStep::CopiesChecked,
       [&](const fs::path& folder) {
         WriteFile(folder / "planted", planted);
         fs::permissions(folder / "planted", fs::perms::owner_all);
         fs::rename(folder / "planted", folder / "IrvelUtemp");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(marker);
    fs::path folder;
    TCopyRequest request = Request({{fallback}});
    request.OnStep = [&](uninstall::TCopyStep step, const fs::path& made) {
      folder = made;
      if (step == c.step) c.swap(made);
    };
    const TCopyOutcome outcome = uninstall::StartPrivateCopy(request);
    EXPECT_TRUE(outcome.Started);
    EXPECT_TRUE(WaitUntil([&] { return !ReadFile(marker).empty(); }));
    EXPECT_EQ(ReadFile(marker), "genuine " + install.string() + "\n");
    if (fs::exists(folder.string() + " moved")) {
      // The planted folder keeps what was planted; the copies went into the folder that was made.
      EXPECT_EQ(ReadFile(folder / "IrvelUtemp"), planted);
      EXPECT_EQ(ReadFile(folder.string() + " moved/IrvelUtemp"), ReadFile(program));
    }
    fs::remove_all(fallback);
    Folder(fallback, fs::perms::owner_all);
  }
}

// Another user may write in both the temporary folder open to all and the one with the sticky
// bit, and tries to move the private folder away and put a folder of its own in its place right
// before the start. The open folder is not used at all; in the other the sticky bit stops the
// move, and the copy that runs is the genuine one.
TEST_F(PrivateCopy, AnotherUserCannotSwapTheCopyInAFolderOpenToAll) {
  if (geteuid() != 0) GTEST_SKIP() << "a second user needs root to be played (fork and setuid)";
  const fs::path marker = home->Root / "started";
  WriteFile(program, Reporter(marker, "genuine"));
  const fs::path open = Folder(home->Root / "open", fs::perms::all);
  const fs::path sticky = Folder(home->Root / "sticky", fs::perms::all | fs::perms::sticky_bit);
  const std::string planted = Reporter(marker, "planted");
  int attempt = -1;
  TCopyRequest request = Request({{open}, {sticky}});
  request.OnStep = [&](uninstall::TCopyStep step, const fs::path&) {
    if (step != uninstall::TCopyStep::CopiesChecked) return;
    attempt = AsNobody([&] {
      for (const fs::path& base : {open, sticky}) {
        // It may write there...
        if (mkdir((base / "theirs").c_str(), 0755) != 0) return 1;
        for (const fs::directory_entry& e : fs::directory_iterator(base)) {
          if (e.path().filename().string().rfind("Tarnivo-", 0) != 0) continue;
          // ...but not move a folder of ours away from there.
          if (rename(e.path().c_str(), (e.path().string() + " moved").c_str()) == 0) {
            WriteFile(e.path() / "IrvelUtemp", planted);
            return 2;
          }
          if (errno != EPERM) return 3;
        }
      }
      return 0;
    });
  };
  const TCopyOutcome outcome = uninstall::StartPrivateCopy(request);
  EXPECT_EQ(attempt, 0);
  ASSERT_TRUE(outcome.Started);
  EXPECT_EQ(outcome.Copy.parent_path().parent_path(), sticky);
  ASSERT_EQ(outcome.Refusals.size(), 1u);
  EXPECT_EQ(outcome.Refusals[0].Folder, open);
  EXPECT_EQ(outcome.Refusals[0].Reason, "other users may write in it");
  ASSERT_TRUE(WaitUntil([&] { return !ReadFile(marker).empty(); }));
  EXPECT_EQ(ReadFile(marker), "genuine " + install.string() + "\n");
}

// A private folder that is gone before the copies are written (removed by whoever could) is a
// folder that could not hold the copy; the next one is used.
TEST_F(PrivateCopy, APrivateFolderThatVanishesGivesWayToTheNextFolder) {
  const fs::path second = Folder(home->Root / "second", fs::perms::owner_all);
  TCopyRequest request = Request({{fallback}, {second}});
  request.OnStep = [&](uninstall::TCopyStep step, const fs::path& folder) {
    if (step == uninstall::TCopyStep::FolderMade && folder.parent_path() == fallback) fs::remove(folder);
  };
  AnsweredStarts starts;
  const TCopyOutcome outcome = uninstall::StartPrivateCopy(request);
  ExpectCopyIn(outcome, starts, second);
  ASSERT_EQ(outcome.Refusals.size(), 1u);
  EXPECT_EQ(outcome.Refusals[0].Folder, fallback);
  EXPECT_EQ(outcome.Refusals[0].Reason, "the copy could not be written");
  EXPECT_TRUE(fs::is_empty(fallback));
}

// Some container runtimes and service managers answer a system call their filter does not know
// with EPERM, not ENOSYS. Under such a filter for every call newer than Linux 5.0, the copy's
// folder is still made in the first folder that may hold it and the copy started, and the copy
// still finds that folder private and takes it away. Run in a child process, which the filter
// stays with.
TEST_F(PrivateCopy, UnderAFilterThatRefusesNewerSystemCallsTheCopyIsMadeAndTakenAway) {
  const fs::path own = Folder(home->Root / "own", fs::perms::owner_all);
  const fs::path sticky = Folder(home->Root / "sticky", fs::perms::all | fs::perms::sticky_bit);
  const fs::path report = home->Root / "report";
  const pid_t child = fork();
  if (child == 0) {
    std::string why;
    FILE* out = std::fopen(report.c_str(), "w");
    if (!out) _exit(3);
    if (!newer_calls::Refuse(why)) {
      std::fprintf(out, "skip: %s\n", why.c_str());
      _exit(std::fclose(out) == 0 ? 0 : 3);
    }
    for (const fs::path& base : {own, sticky}) {
      AnsweredStarts starts;
      const TCopyOutcome outcome = uninstall::StartPrivateCopy(Request({{base}, {fallback}}));
      for (const uninstall::TFolderRefusal& r : outcome.Refusals)
        std::fprintf(out, "refused %s: %s\n", r.Folder.c_str(), r.Reason.c_str());
      if (!outcome.Started) continue;
      std::fprintf(out, "started in %s\n", outcome.Copy.parent_path().parent_path().c_str());
      uninstall::TPrivateFolder folder = uninstall::OpenPrivateFolder(outcome.Copy);
      std::fprintf(out, "copy's folder: %s\n", folder.Refusal.empty() ? "private" : folder.Refusal.c_str());
      uninstall::LeavePrivateFolder(folder);
      std::fprintf(out, "left: %s\n", fs::exists(outcome.Copy.parent_path()) ? "no" : "yes");
    }
    _exit(std::fclose(out) == 0 ? 0 : 3);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string said = ReadFile(report);
  if (said.rfind("skip: ", 0) == 0) GTEST_SKIP() << said;
  EXPECT_EQ(said, "started in " + fs::canonical(own).string() + "\ncopy's folder: private\nleft: yes\n" +
                      "started in " + fs::canonical(sticky).string() + "\ncopy's folder: private\nleft: yes\n");
}
