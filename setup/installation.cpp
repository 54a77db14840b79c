// The installation: the folder, the payload files, the desktop launcher, the program group and the
// install list "Uninstall.txt".
#include <QApplication>
#include <QThread>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "gdi/file_replace.h"
#include "os/desktop_launcher.h"
#include "os/folder_walk.h"
#include "os/user_dirs.h"
#include "os/install_list.h"
#include "os/user_rights.h"
#include "payload.h"
#include "setup_form.h"
#include "standing_list.h"
#include "ui/application.h"
#include "ui/message_box.h"

namespace setup {
namespace fs = std::filesystem;


namespace {

constexpr fs::perms kProgramMode = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms kDataMode =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

// The installation's messages are plain message boxes: OK only, the application's title above.
void Tell(QWidget* owner, const QString& text) {
  ui::MessageBox(owner, text, Application() ? Application()->Title() : QString(), ui::TMsgButtons::Ok);
}
void Tell(QWidget* owner, const char* text) { Tell(owner, QString::fromUtf8(text)); }

// Writes one payload file (name relative to the installation folder, "/" between folders) into
// that folder and nowhere else; false when it could not be written there.
bool WritePayloadFile(const std::string& installDir, const QString& name, std::string_view bytes, fs::perms mode) {
  os::TListedFile file{fs::path(installDir), {}};
  for (const QString& part : name.split(QLatin1Char('/'))) file.Parts.push_back(part.toStdString());
  // Each file's folder is walked to right before it is written, without following a link below
  // the installation folder, and the file is written into the folder the walk holds open, through
  // its descriptor: a folder swapped for a link meanwhile cannot send the write elsewhere, and no
  // name under /proc is needed for it. A link at the file's own
  // name is replaced as the name it is; its target is not written.
  const os::TListedFolder folder = os::WalkToListedFile(file);
  if (folder.State != os::TListedState::File && folder.State != os::TListedState::Missing) return false;
  std::error_code ec;
  return ReplaceFileAt(folder.Fd(), file.Parts.back(), bytes, mode, ec);
}

}  // namespace

void TForm1::Button9Click() {
  InstallDir = InstallFolderOf(summaryFolder_.BytesFor(Label20->Caption()));
  // Every path of the install list is one line: a folder whose name holds a line break (reached
  // through a typed relative path or a link) could never be removed again. Nothing is written.
  const bool oneLine = InstallDir.find_first_of("\r\n") == std::string::npos;
  std::error_code ec;
  bool folderReady = !InstallDir.empty() && oneLine;
  // A folder that another user may change is theirs to fill: they could put a program of theirs in
  // the place of one of ours, which the launcher then starts as this user. It is refused before
  // anything is made there, and once more when the missing folders are made (under a umask that
  // opens them to others, say).
  std::string changeable = folderReady ? os::InstallFolderChangeable(fs::path(InstallDir)) : std::string();
  if (folderReady && changeable.empty()) {
    fs::create_directories(fs::path(InstallDir), ec);
    folderReady = fs::is_directory(fs::path(InstallDir), ec);
    if (folderReady) changeable = os::InstallFolderChangeable(fs::path(InstallDir));
  }
  if (!folderReady || !changeable.empty()) {
    if (!changeable.empty())
      Tell(this, QString::fromUtf8(SCreateFolderFailed) + QLatin1Char('\r') + ShownFolder(changeable));
    else
      Tell(this, oneLine ? SCreateFolderFailed : SFolderLineBreak);
    Panel4->hide();
    ShowPage(Panel2);
    ResetDestinationForUser();
    return;
  }

  ShowPage(Panel5);
  ProgressBar1->setRange(1, static_cast<int>(ListBox1.size()));
  ProgressBar1->setValue(1);
  if (InstallDir.back() != '/') InstallDir += '/';

  ListBox2.clear();
  ListBox2.push_back(os::kListMarker);

  // "LibAV" is made one level deep inside the folder that exists now. Only a real folder is the
  // installation's: a link there leads elsewhere, and the files would stay outside for good (the
  // uninstaller never follows it).
  fs::create_directory(fs::path(InstallDir + "LibAV"), ec);
  if (os::WalkToListedFile({fs::path(InstallDir), {"LibAV"}}).State != os::TListedState::Folder) {
    PayloadDamaged();
    return;
  }

  for (int n = 1; n <= ListBox1.size(); ++n) {
    if (TApplication* app = Application()) app->ProcessMessages();
    if (ended_) {
      // The window was closed while the files were written: list what is on disk already.
      SaveInstallList();
      return;
    }
    CurrentFileName = ListBox1[n - 1];
    PayloadBytes bytes = PayloadSource ? PayloadSource(n) : std::nullopt;
    const std::string target = InstallDir + CurrentFileName.toStdString();
    bool executable = static_cast<std::size_t>(n) <= payload_.size() && payload_[static_cast<std::size_t>(n - 1)].Executable;
    if (!bytes || !WritePayloadFile(InstallDir, CurrentFileName,
                                    std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                    executable ? kProgramMode : kDataMode)) {
      PayloadDamaged();
      return;
    }
    Label30->SetCaption(ShownFolder(target));
    ListBox2.push_back(target);
    ProgressBar1->setValue(n);
    QThread::msleep(18);
  }

  if (CheckBox1->Checked()) CreateDesktopShortcut(QStringLiteral("Tarnivo"), fs::path(InstallDir + "Tarnivo"));
  try {
    testClick();
  } catch (...) {
    // Whatever goes wrong with the menu group leaves the installation as it is.
  }
  if (!SaveInstallList()) {
    // Without its list the installation cannot be removed again: not a finished setup.
    Tell(this, SSetupDamaged);
    EndSetup();
    return;
  }
  Panel5->hide();
  ShowPage(Panel6);
}

void TForm1::PayloadDamaged() {
  Tell(this, SSetupDamaged);
  // What was written stays on disk; the list names it, so the uninstaller can still remove it.
  SaveInstallList();
  EndSetup();
}

bool TForm1::SaveInstallList() {
  const fs::path own(InstallDir + os::kListName);
  // A list that an earlier installation left here names files this run may not have written again
  // (it failed or was ended part way, or no longer writes them): they stay listed, after this
  // run's own lines, so that the uninstaller still removes them.
  const fs::path desktop = os::DesktopFolder();
  for (std::string& line :
       StandingListLines(own, InstallDir, desktop.empty() ? fs::path() : desktop / os::kLauncherName))
    if (std::find(ListBox2.begin(), ListBox2.end(), line) == ListBox2.end()) ListBox2.push_back(std::move(line));
  // Only the marker: nothing was written that a list could help remove.
  if (ListBox2.size() <= 1) return true;
  ListBox2.push_back(own.string());
  // A line that the list cannot hold is a list that cannot be written.
  const std::optional<std::string> text = os::InstallListText(ListBox2);
  std::error_code ec;
  return text && ReplaceFile(own, *text, kDataMode, ec);
}

void TForm1::CreateDesktopShortcut(const QString& name, const fs::path& target) {
  fs::path desktop = os::DesktopFolder();
  if (desktop.empty()) return;  // no desktop folder: no launcher, and nothing to list
  // A launcher is listed for the uninstaller, one line a path: a desktop folder whose name holds a
  // line break (user-dirs.dirs keeps a CR inside its quotes, HOME may hold an LF) gets none, as
  // for a launcher that cannot be written.
  std::error_code ec;
  const bool oneLine = desktop.native().find_first_of("\r\n") == std::string::npos;
  fs::path written = oneLine ? os::WriteDesktopLauncher(desktop, name.toStdString(), target, ec) : fs::path();
  if (written.empty()) {
    QApplication::beep();
    return;
  }
  ListBox2.push_back(written.string());
}

void TForm1::testClick() {
  if (!DdeClientConv1.OpenLink()) {
    Tell(this, SNoProgramItem);
    return;
  }
  DdeClientConv1.ExecuteMacro("[CreateGroup(Tarnivo,Tarnivo)]");
  // The command lines are quoted: the folder may hold blanks, commas or parentheses.
  auto item = [](const std::string& commandLine, const char* name) {
    return "[AddItem(" + os::QuoteGroupArgument(commandLine) + "," + name + ")]";
  };
  DdeClientConv1.ExecuteMacro(item(InstallDir + "Tarnivo", "Tarnivo") +
                              item(InstallDir + "Tarnivo HELP.CHM", "Tarnivo Help") +
                              item(InstallDir + "Uninstall", "Uninstall") +
                              item(ProductWebPage().toStdString(), "Tarnivo on the Web"));
  DdeClientConv1.CloseLink();
}

}  // namespace setup
