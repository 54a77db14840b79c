#pragma once
// The uninstaller's private copy, without a window: the folders the first run may run its copy
// from, the private folder it makes in one of them, the copy of the program and of the list, the
// copy's start, and the second run's leaving of that folder. What goes wrong comes back as plain
// values; the window decides what the user is told.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "os/descriptor.h"

namespace uninstall {

// The name of the copy in its private folder, and how that folder's name begins.
inline constexpr const char* kTempCopyName = "IrvelUtemp";
inline constexpr const char* kTempFolderPrefix = "Tarnivo-";

// The uninstaller is a few megabytes, a sanitizer build some tens: a file far larger is not ours.
inline constexpr std::size_t kLargestProgram = std::size_t{256} << 20;

// A folder the private folder may be made in.
struct TCopyBase {
  std::filesystem::path Folder;
  bool MakeWhenMissing = false;  // the user's cache folder need not exist yet
};

// The temporary folder, then the session's runtime folder and the user's cache folder, in the
// order they are tried, each once. A temporary folder mounted noexec, a common hardening, lets the
// copy be written but not started; the other two usually allow it.
std::vector<TCopyBase> CopyFolderBases();

// The points of the copy's making that a test may act at, as another user could.
enum class TCopyStep {
  FolderMade,     // the private folder is made and checked, still empty
  CopiesChecked,  // both copies are written and compared, right before the start
};

// What the first run copies and where it may put the copy.
struct TCopyRequest {
  std::filesystem::path InstallFolder;  // absolute; holds the list, and is the copy's argument
  // Where the running program's bytes are read: /proc/self/exe in a real run, the kernel's own
  // link to the file that runs, so a file renamed over the program's name since cannot take its
  // place. A link here is followed; a pipe or a device is not read.
  std::filesystem::path ProgramImage;
  std::vector<TCopyBase> Bases;
  // Told each step with the private folder's path as it was made.
  std::function<void(TCopyStep step, const std::filesystem::path& folder)> OnStep = {};
};

// A folder that could not hold the copy, and why.
struct TFolderRefusal {
  std::filesystem::path Folder;
  std::string Reason;
};

struct TCopyOutcome {
  bool Started = false;
  std::filesystem::path Copy;  // the copy that was started
  // Without both originals no folder can help: nothing is tried then. The original that could not
  // be used (the list, or the program's own file) and why.
  std::filesystem::path Unusable;
  std::string UnusableReason;
  std::vector<TFolderRefusal> Refusals;  // every folder tried that could not hold it, in order
};

// Reads the list (os::ReadInstallList) and the program, makes the private folder, writes the copy
// of both into it from the bytes read, checks both copies and starts the copy, through its
// descriptor, with the installation folder as its one argument. A folder where that fails is
// removed again and the next one tried.
TCopyOutcome StartPrivateCopy(const TCopyRequest& request);

// The folder a second run runs from, as seen before it reads its list there.
class TPrivateFolder {
public:
  // The program is named as a copy in a private folder of the first run's (kTempCopyName in a
  // folder of kTempFolderPrefix and the random signs). A second run named otherwise runs from its
  // installation's own folder, and the rest does not apply.
  bool IsCopy = false;
  // Why the copy's folder is not one the first run could have made, as it checks its own before
  // it writes there: in a folder safe from other users as a copy's base must be (os::OthersMayChange
  // for a temporary folder), reached without a link, this user's and closed to everyone else. Which
  // folders the environment names for copies now does not count. Empty when it is.
  // Whoever could have put the folder there could have put a list of theirs in it.
  std::string Refusal;
  std::filesystem::path Folder;  // the copy's folder, as its program names it

  // The checked folder, held open: the list is read in it, and it is left through it. -1 when
  // the checks did not reach it.
  int Fd() const { return folder_.Get(); }

private:
  friend TPrivateFolder OpenPrivateFolder(const std::filesystem::path& program);
  friend void LeavePrivateFolder(TPrivateFolder& folder);
  os::TDescriptor base_, folder_;  // owned
  std::string name_;
};

// Whether the program is named as a copy in a private folder of the first run's (above).
bool NamesPrivateCopy(const std::filesystem::path& program);

// The folder of the second run's program (its own file), checked as above.
TPrivateFolder OpenPrivateFolder(const std::filesystem::path& program);

// A second run that runs from a checked private folder takes the copy and the list's copy out of
// it and removes the folder (a running program may remove its own file: the kernel keeps it until
// the program ends); any other folder, or one that holds anything more, is left alone.
void LeavePrivateFolder(TPrivateFolder& folder);

}  // namespace uninstall
