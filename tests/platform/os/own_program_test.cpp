// Which file the running program is, without /proc: the path the kernel ran, resolved as the
// kernel resolved it, and only where no other user could have changed what that path names since.
#include "os/own_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "scratch_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "program";
}

}  // namespace

TEST(OwnProgram, WithoutProcItIsTheFullPathTheKernelRanWhereNoOtherUserCanChangeIt) {
  const scratch::TScratchFolder scratchFolder("own_program");
  ASSERT_FALSE(scratchFolder.Path().empty());
  const fs::path& scratch = scratchFolder.Path();
  fs::permissions(scratch, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  const fs::path root = fs::canonical(scratch);
  const fs::path install = root / "inst", program = install / "Uninstall";
  Touch(program);
  fs::create_directories(install / "LibAV");
  fs::create_directories(root / "links");
  fs::create_symlink(program, root / "links" / "Uninstall");
  fs::create_directory_symlink(install, root / "linked");
  fs::create_directory_symlink(install / "LibAV", root / "up");
  fs::create_symlink(root / "loop", root / "loop");
  // A folder anyone may write, where anyone may rename what it holds, and one where the sticky bit
  // keeps each name to its owner.
  const fs::path open = root / "open", sticky = root / "sticky";
  Touch(open / "inst" / "Uninstall");
  fs::create_symlink(program, open / "Uninstall");
  fs::permissions(open, fs::perms::all);
  Touch(sticky / "mine" / "Uninstall");
  fs::permissions(sticky, fs::perms::all | fs::perms::sticky_bit);
  // A folder only its group may write: the user's own primary group (the user-private-group
  // layout) may change nothing an installation of the user's could not, any other group may.
  const fs::path ownGroup = root / "own-group", otherGroup = root / "other-group";
  Touch(ownGroup / "Uninstall");
  Touch(otherGroup / "Uninstall");
  const fs::perms groupWrites = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                fs::perms::others_exec;
  fs::permissions(ownGroup, groupWrites);
  fs::permissions(otherGroup, groupWrites);
  ASSERT_EQ(chown(ownGroup.c_str(), geteuid(), getegid()), 0);
  // A folder of another user's, which they may change as they like, and a link of another user's
  // in the sticky folder, which they may point elsewhere at any time.
  const bool root_user = geteuid() == 0;
  Touch(root / "theirs" / "Uninstall");
  fs::create_symlink(program, sticky / "their-link");
  if (root_user) {
    ASSERT_EQ(chown((root / "theirs").c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(otherGroup.c_str(), geteuid(), kNoGroup), 0);
    ASSERT_EQ(lchown((sticky / "their-link").c_str(), kNobody, kNobody), 0);
  }
  // The uninstaller's copy, as its first run names it: by a full path without links.
  const fs::path copy = root / "Tarnivo-abcdef" / "IrvelUtemp";
  Touch(copy);
  fs::create_directory_symlink(copy.parent_path(), root / "copy-link");
  const os::TCopyName namesCopy = [](const fs::path& p) { return p.filename() == "IrvelUtemp"; };

  const auto text = [](const fs::path& p) { return p.string(); };
  const std::string full = text(program), link = text(root / "links" / "Uninstall");
  const std::string viaFolder = text(root / "linked" / "Uninstall"), up = text(root / "up" / ".." / "Uninstall");
  const std::string gone = text(root / "gone" / "Uninstall"), folder = text(install / "LibAV");
  const std::string loop = text(root / "loop"), inOpen = text(open / "inst" / "Uninstall");
  const std::string linkInOpen = text(open / "Uninstall"), inSticky = text(sticky / "mine" / "Uninstall");
  const std::string theirs = text(root / "theirs" / "Uninstall");
  const std::string inOwnGroup = text(ownGroup / "Uninstall"), inOtherGroup = text(otherGroup / "Uninstall");
  const std::string theirLink = text(sticky / "their-link"), copyFull = text(copy);
  const std::string copyViaLink = text(root / "copy-link" / "IrvelUtemp");
  const struct {
    const char* name;
    const char* execFn;  // null: the kernel recorded none
    const char* startedAs;
    std::optional<fs::path> found;  // none: not known
    fs::path shown;                 // what the reports name when it is not known
    const char* why;
    bool needsRoot;
    bool asCopy = false;  // the caller takes a first argument named as its copy for its own file
  } cases[] = {
      {"a full path", full.c_str(), "Uninstall", program, {}, "", false},
      {"a full path, started under another name", full.c_str(), "/elsewhere/Uninstall", program, {}, "", false},
      {"a link to the program", link.c_str(), "Uninstall", program, {}, "", false},
      {"a link to its folder", viaFolder.c_str(), "Uninstall", program, {}, "", false},
      {"\"..\" after a link is the parent of where it led", up.c_str(), "Uninstall", program, {}, "", false},
      // Through a descriptor, the first argument is only what the starter chose to call it: a
      // program of another installation's started under the name of this one, say.
      {"started through a descriptor, by a full path", "/dev/fd/3", full.c_str(), std::nullopt, full,
       os::kOwnProgramUnknown, false},
      {"the program's own copy, started through a descriptor", "/dev/fd/3", copyFull.c_str(), copy, {}, "", false,
       true},
      {"a copy started through a descriptor, by a name its copies do not have", "/dev/fd/3", full.c_str(),
       std::nullopt, full, os::kOwnProgramUnknown, false, true},
      {"a copy started through a descriptor, named through a link", "/dev/fd/3", copyViaLink.c_str(), std::nullopt,
       copyViaLink, os::kOwnProgramUnknown, false, true},
      {"a folder only the user's own group may write", inOwnGroup.c_str(), "Uninstall", fs::canonical(inOwnGroup), {},
       "", false},
      {"a file of ours in a shared folder with the sticky bit", inSticky.c_str(), "Uninstall", fs::canonical(inSticky),
       {}, "", false},
      // A relative path was looked up in a working folder that may have been renamed since.
      {"a relative path", "inst/Uninstall", "Uninstall", std::nullopt, "inst/Uninstall", os::kOwnProgramUnknown, false},
      {"started through a descriptor under a relative path", "/dev/fd/3", "inst/Uninstall", std::nullopt,
       "inst/Uninstall", os::kOwnProgramUnknown, false},
      {"started through a descriptor under a bare name", "/dev/fd/3", "IrvelUtemp", std::nullopt, "IrvelUtemp",
       os::kOwnProgramUnknown, false},
      {"started through a descriptor with no first argument", "/dev/fd/3", nullptr, std::nullopt, "", os::kOwnProgramUnknown,
       false},
      {"a path that names nothing", gone.c_str(), "Uninstall", std::nullopt, gone, os::kOwnProgramUnknown, false},
      {"a path that names a folder", folder.c_str(), "Uninstall", std::nullopt, folder, os::kOwnProgramUnknown, false},
      {"a link that leads to itself", loop.c_str(), "Uninstall", std::nullopt, loop, os::kOwnProgramUnknown, false},
      {"no path recorded", nullptr, "Uninstall", std::nullopt, "Uninstall", os::kOwnProgramUnknown, false},
      {"a folder anyone may write", inOpen.c_str(), "Uninstall", std::nullopt, inOpen, os::kOwnProgramChangeable, false},
      {"a link in a folder anyone may write", linkInOpen.c_str(), "Uninstall", std::nullopt, linkInOpen,
       os::kOwnProgramChangeable, false},
      {"a folder of another user's", theirs.c_str(), "Uninstall", std::nullopt, theirs, os::kOwnProgramChangeable, true},
      {"a folder another group may write", inOtherGroup.c_str(), "Uninstall", std::nullopt, inOtherGroup,
       os::kOwnProgramChangeable, true},
      {"another user's link in a sticky folder", theirLink.c_str(), "Uninstall", std::nullopt, theirLink,
       os::kOwnProgramChangeable, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.needsRoot && !root_user) continue;  // only root can give a folder to another user
    const os::TOwnProgram own = os::ProgramExecuted(c.execFn, c.startedAs, c.asCopy ? namesCopy : os::TCopyName());
    EXPECT_TRUE(own.Image.empty());
    EXPECT_EQ(own.Path, c.found ? *c.found : c.shown);
    EXPECT_EQ(own.Unknown, c.why);
    EXPECT_EQ(own.Known(), c.found.has_value());
  }
}
