// The wizard's navigation: the page switches, the licence toggle, the destination folder, the
// summary, the exit question and the finish step.
#include <QString>

#include <filesystem>
#include <string>
#include <system_error>

#include "os/program_start.h"
#include "os/shell_open.h"
#include "os/typed_folder.h"
#include "os/user_dirs.h"
#include "os/user_rights.h"
#include "setup_form.h"
#include "ui/application.h"
#include "ui/folder_browser.h"
#include "ui/message_box.h"

namespace setup {

QString ProductWebPage() { return QStringLiteral(TARNIVO_HOME_PAGE); }

std::string InstallFolderOf(const std::string& text) {
  // No shell reads the text: "~" would otherwise be a folder of that name in the working folder.
  // The install list takes only normal paths, so ".." is resolved here as the system would take it
  // (after a link, the parent of the link's target), not cut away as text.
  return os::ResolvedFolderPath(text).string();
}

QString ShownFolder(const std::string& bytes) { return QString::fromStdString(bytes); }

void TForm1::FormCreate() {
  for (TPanel* page : {Panel1, Panel1_5, Panel2, Panel3, Panel4, Panel5, Panel6}) page->hide();
  current_ = nullptr;
  ShowPage(Panel1);
}

void TForm1::ShowPage(TPanel* page) {
  if (current_) current_->hide();
  page->move(0, 0);
  page->show();
  page->raise();
  current_ = page;
}

void TForm1::Button1Click() { ShowPage(Panel1_5); }
void TForm1::Button17Click() { ShowPage(Panel1); }

void TForm1::RadioButton1Click() {
  if (RadioButton1->Checked()) Button13->setEnabled(true);
}

void TForm1::RadioButton2Click() {
  if (RadioButton2->Checked()) Button13->setEnabled(false);
}

void TForm1::ResetDestinationForUser() {
  if (os::IsUserAdmin()) return;
  // The documents folder as the system names it: the field shows it as text, and while it holds
  // that text unchanged the installation goes to the folder's own bytes.
  const std::string folder = (os::DocumentsFolder() / "Tarnivo").string();
  defaultFolder_ = {ShownFolder(folder), folder};
  Edit1->SetText(defaultFolder_.Shown);
}

void TForm1::Button13Click() {
  ResetDestinationForUser();
  ShowPage(Panel2);
}

void TForm1::Button5Click() {
  if (std::optional<QString> folder = ui::BrowseForFolder(this, QStringLiteral("Select Destination Location:"));
      folder && !folder->isEmpty())
    Edit1->SetText(*folder);
}

void TForm1::Button6Click() { ShowPage(Panel1_5); }
void TForm1::Button3Click() { ShowPage(Panel3); }
void TForm1::Button10Click() { ShowPage(Panel2); }

void TForm1::Button7Click() {
  ShowPage(Panel4);
  // The page names the folder that will be written, not the text as it was typed.
  const std::string folder = InstallFolderOf(defaultFolder_.BytesFor(Edit1->Text()));
  summaryFolder_ = {ShownFolder(folder), folder};
  Label20->SetCaption(summaryFolder_.Shown);
  Label30->SetCaption(summaryFolder_.Shown);
  Label25->setVisible(CheckBox1->Checked());
  Label26->setVisible(CheckBox2->Checked());
}

void TForm1::Button12Click() { ShowPage(Panel3); }

bool TForm1::ConfirmExit() {
  return ui::MessageBox(this,
                        QStringLiteral("Exit Setup is not complete\uFF0CIf you exit now, the program will not be installed.\r"
                                       "You may run setup again another time to complete the installed.\rExit Setup?"),
                        QStringLiteral("Tip"), ui::TMsgButtons::YesNo) == mrYes;
}

void TForm1::EndSetup() {
  ended_ = true;
  hide();
  if (TApplication* app = Application()) app->Terminate();
}

void TForm1::Button2Click() {
  if (ConfirmExit()) EndSetup();
}

void TForm1::FormCloseQuery(bool& canClose) {
  if (ended_ || current_ == Panel6) {
    canClose = true;
    return;
  }
  canClose = ConfirmExit();
  if (canClose) ended_ = true;
}

void TForm1::Button15Click() {
  os::ShellOpen(os::ShellVerb::Default, ProductWebPage().toStdString());
  if (CheckBox3->Checked()) os::StartProgram(std::filesystem::path(InstallDir + "Tarnivo"));
  EndSetup();
}

}  // namespace setup
