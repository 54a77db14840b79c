#pragma once
// The uninstaller's one window and its two runs. The first run is the installed "Uninstall": it
// asks, refuses while the converter runs, copies itself and the list into a private folder (in the
// temporary folder, or where programs may run) and starts the copy. The second run is that copy:
// it removes the program group and every file the list names that lies inside the installation
// folder, and the desktop launcher.
#include <QProgressBar>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "os/own_program.h"
#include "os/process_list.h"
#include "os/program_group.h"
#include "private_copy.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/timer.h"

namespace uninstall {

// The installed program's name; any other name means the second run.
inline constexpr const char* kInstalledName = "Uninstall";

// What a run is started with.
struct TUninstallRun {
  // The running program file (os/own_program.h). The first run reads its bytes for the copy from
  // its Image (/proc/self/exe), else from its Path: where the kernel's link to the program could
  // not be read (no /proc), and for a run that stands a file there in for the program. A run whose
  // program is not known refuses before it copies or removes anything.
  os::TOwnProgram Own;
  std::vector<std::string> Arguments;       // the second run gets the installation folder
  std::function<std::vector<os::TProcessEntry>()> Processes = os::ProcessSnapshot;
  // The removal's pauses, which only pace the window.
  std::function<void(int milliseconds)> Pause = DefaultPause;

  static void DefaultPause(int milliseconds);
};

// The run as the kernel started it: the program's own file (os/own_program.h) and the command line's
// arguments.
TUninstallRun CurrentRun(int argc, char** argv);

class TForm1 : public TForm {
public:
  explicit TForm1(TUninstallRun run);
  ~TForm1() override;

  bool Aborted = false;
  bool ConverterRunning = false;
  // The running program's folder, ending with "/". Paths here and in the list are bytes as the
  // system names the files (not always UTF-8); only what is shown is made text.
  std::string BaseDir;

  TLabel* Label30;
  QProgressBar* ProgressBar1;
  QPushButton* Button14;  // "Cancel", no action
  std::vector<std::string> ListBox1;  // the loaded install list, one line an item
  os::TProgramGroupService DdeClientConv1;
  TTimer Timer1;

  void FormCreate();
  void FormShow();
  void Timer1Timer();
  void FormClose();

  // True once the program has been told to end.
  bool Ended() const { return ended_; }
  bool SecondRun() const { return secondRun_; }
  // The lines the removal could not take away (outside the folder, through a link, or failed).
  const std::vector<std::string>& NotRemoved() const { return notRemoved_; }

private:
  void FirstRun();
  void LoadList();
  void RemoveFiles();
  void EndProgram();
  // Makes the private folder, copies and starts (private_copy.h); on failure, why is what the
  // user is told beyond "Uninstall error!": the original that could not be used and why, or each
  // folder tried and why it failed (empty when the program's folder itself cannot be found).
  bool StartCopy(QString& why);

  TUninstallRun run_;
  bool secondRun_ = false;
  bool ended_ = false;
  std::vector<std::string> notRemoved_;
  int removed_ = 0;  // listed files the removal took away
};

// Texts the uninstaller shows, as they stand.
inline constexpr const char* SConfirmRemoval = "Are you sure you want to completely remove Tarnivo and all of it's components?";
inline constexpr const char* SUninstallError = "Uninstall error!";
inline constexpr const char* SNoGroupDelete = "Can not delete program item,Uninstall not be complete.";
inline constexpr const char* SRemoved = "Tarnivo was successfully removed from your computer.";
inline constexpr const char* SNotAllRemoved = "Tarnivo was removed from your computer, but these files could not be removed:";
inline constexpr const char* SNothingRemoved = "Tarnivo was not removed from your computer. These files could not be removed:";
inline constexpr const char* SCopyNotStarted = "The uninstaller could not start its copy in any of these folders:";
QString ConverterRunningText();

}  // namespace uninstall
