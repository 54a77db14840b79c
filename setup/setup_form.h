#pragma once
// The setup wizard's one window: seven pages on one form (welcome, licence agreement, destination
// folder, additional tasks, ready to install, installing, finish), the installation that runs when
// "Install" is pressed, and the hidden parts the installation uses.
#include <QPushButton>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "os/program_group.h"
#include "payload.h"
#include "ui/buttons.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/panel.h"

namespace setup {

// The bytes of one payload file, or std::nullopt when the setup does not carry it.
using PayloadBytes = std::optional<std::span<const std::uint8_t>>;

class TForm1 : public TForm {
public:
  // payload: the files the installation writes, in order (the program passes its own).
  explicit TForm1(std::span<const TPayloadEntry> payload = {});

  // --- the pages (exactly one is visible, always at (0, 0)) ---
  TPanel* Panel1;    // welcome
  TPanel* Panel1_5;  // licence agreement
  TPanel* Panel2;    // destination
  TPanel* Panel3;    // additional tasks
  TPanel* Panel4;    // ready to install
  TPanel* Panel5;    // installing
  TPanel* Panel6;    // finish

  QPushButton *Button1, *Button2;                       // welcome: Next, Cancel
  QPlainTextEdit* Memo1;                                // licence text
  TRadioButton *RadioButton1, *RadioButton2;
  QPushButton *Button17, *Button13, *Button16;          // licence: Back, Next, Cancel
  TEdit* Edit1;                                         // destination folder
  QPushButton *Button5, *Button6, *Button3, *Button4;   // Browse, Back, Next, Cancel
  TCheckBox *CheckBox1, *CheckBox2;                     // desktop icon, Quick Launch icon
  QPushButton *Button10, *Button7, *Button8;            // tasks: Back, Next, Cancel
  TLabel *Label20, *Label25, *Label26;                  // ready: folder, the two task lines
  QPushButton *Button12, *Button9, *Button11;           // ready: Back, Install, Cancel
  TLabel* Label30;                                      // installing: the file being written
  QProgressBar* ProgressBar1;
  QPushButton* Button14;                                // installing: Cancel, no action
  TCheckBox* CheckBox3;                                 // finish: Launch Tarnivo
  QPushButton* Button15;                                // Finish

  // --- hidden parts of the installation ---
  QStringList ListBox1;                  // the payload table: relative names in writing order
  // The install list being built, the marker first: the paths as the system names the files,
  // bytes that need not be UTF-8 (a desktop folder may be named in another encoding).
  std::vector<std::string> ListBox2;
  os::TProgramGroupService DdeClientConv1;

  // --- handlers ---
  void FormCreate();
  void Button1Click();
  void Button17Click();
  void RadioButton1Click();
  void RadioButton2Click();
  void Button13Click();
  void Button5Click();
  void Button6Click();
  void Button3Click();
  void Button10Click();
  void Button7Click();
  void Button12Click();
  void Button9Click();
  void Button2Click();
  void Button4Click() { Button2Click(); }
  void Button8Click() { Button2Click(); }
  void Button11Click() { Button2Click(); }
  void Button15Click();
  void FormCloseQuery(bool& canClose);
  void testClick();

  // The desktop launcher name + ".desktop" for target in the desktop folder; its path joins the
  // install list when it was written.
  void CreateDesktopShortcut(const QString& name, const std::filesystem::path& target);

  // --- the installation's state ---
  // The folder written, as the system names it (bytes that need not be UTF-8: the default folder
  // lies in the documents folder, which may be named in another encoding); ends with "/" once the
  // first file is written.
  std::string InstallDir;
  QString CurrentFileName;
  // Where the payload rows come from (row counted from 1); the program's own payload unless a
  // test puts another source in.
  std::function<PayloadBytes(int row)> PayloadSource;

  // The page on show.
  TPanel* CurrentPage() const { return current_; }
  // True once the setup has been told to end (Cancel answered Yes, Finish, a damaged payload).
  bool Ended() const { return ended_; }

private:
  void BuildPages();
  void ShowPage(TPanel* page);
  bool ConfirmExit();
  void EndSetup();
  void ResetDestinationForUser();
  // Writes the install list beside the payload; false when it could not be written. A list that
  // would name nothing but itself (no payload file written, nothing left by an earlier
  // installation) is not written: no uninstaller would be there to take it away.
  bool SaveInstallList();
  void PayloadDamaged();

  std::span<const TPayloadEntry> payload_;
  // A folder the setup itself put in the destination field or the summary: the text shown for it
  // and its bytes. An empty text stands for none.
  struct TShownFolder {
    QString Shown;
    std::string Bytes;
    // The folder a text of that field stands for: these bytes while it still shows them, the
    // text itself once it was changed.
    std::string BytesFor(const QString& text) const {
      return !Shown.isEmpty() && text == Shown ? Bytes : text.toStdString();
    }
  };
  TShownFolder defaultFolder_, summaryFolder_;
  TPanel* current_ = nullptr;
  bool ended_ = false;
};

// Texts the installation shows, as they stand.
inline constexpr const char* SCreateFolderFailed = "Create folder failed ! \rPlease check your system privileges,if you don't convinced that,you can setup to "
    "recommended directory.";
inline constexpr const char* SSetupDamaged = "Setup be damaged! Please check your system privileges,if you don't convinced that,you can setup to recommended "
    "directory.";
inline constexpr const char* SNoProgramItem = "Can not establish program item,setup not be complete.";
inline constexpr const char* SFolderLineBreak = "The destination folder's name holds a line break, which the uninstaller could not read back.\r"
    "Please choose another folder.";

// The product's web page, opened by Finish and named by the group's web item.
QString ProductWebPage();

// The folder the installation writes for a destination as the user typed it (as bytes): a leading
// "~" alone or before "/" is the home folder, a relative path lies in the working folder, and the
// result is absolute and in normal form (no "." or "..", no trailing "/"), as the uninstaller
// takes the paths of the list. Empty for a blank text or when the working folder is gone.
std::string InstallFolderOf(const std::string& text);

// The text shown for a folder's bytes; a byte that is not UTF-8 shows as U+FFFD.
QString ShownFolder(const std::string& bytes);

}  // namespace setup
