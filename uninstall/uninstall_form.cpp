#include "uninstall_form.h"

#include <QPainter>
#include <QThread>

#include <algorithm>
#include <system_error>

#include "file_removal.h"
#include "os/install_list.h"
#include "os/program_folder.h"
#include "os/shell_open.h"
#include "os/user_dirs.h"
#include "private_copy.h"
#include "ui/application.h"
#include "ui/fonts.h"
#include "ui/image.h"
#include "ui/message_box.h"
#include "ui/panel.h"
#include "ui/place.h"
#include "ui/screen.h"

namespace uninstall {
namespace fs = std::filesystem;


QString ConverterRunningText() { return QStringLiteral("Tarnivo Runing\uFF0CCan't Uninstall!"); }

namespace {

// At most this many paths are named in the closing report; the rest are counted.
constexpr int kReportedPaths = 12;

int Tip(QWidget* owner, const QString& text, ui::TMsgButtons buttons, ui::TMsgIcon icon) {
  return ui::MessageBox(owner, text, QStringLiteral("Tip"), buttons, icon);
}

// The two error reports are plain message boxes with the application's title above.
void Tell(QWidget* owner, const QString& text) {
  ui::MessageBox(owner, text, Application() ? Application()->Title() : QString(), ui::TMsgButtons::Ok);
}

// A file the uninstaller would not read, and why, as the error report names it.
QString Refused(const fs::path& file, const std::string& reason) {
  return QString::fromStdString(file.string() + ": " + reason);
}

QImage StatusPicture() {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(32, 36, 48), 1.5));
  p.setBrush(QColor(210, 220, 235));
  p.drawRoundedRect(QRectF(7.5, 8.5, 17, 20), 2, 2);
  p.drawLine(QPointF(5, 7), QPointF(27, 7));
  p.drawLine(QPointF(13, 4), QPointF(19, 4));
  for (qreal x : {12.5, 16.0, 19.5}) p.drawLine(QPointF(x, 12), QPointF(x, 25));
  return image;
}

}  // namespace

void TUninstallRun::DefaultPause(int milliseconds) { QThread::msleep(static_cast<unsigned long>(milliseconds)); }

TUninstallRun CurrentRun(int argc, char** argv) {
  TUninstallRun run;
  // Without /proc, a start through a descriptor is believed to be this program only as its own copy.
  run.Own = os::RunningProgram(argc > 0 ? argv[0] : nullptr, NamesPrivateCopy);
  for (int i = 1; i < argc; ++i) run.Arguments.emplace_back(argv[i]);
  return run;
}

TForm1::TForm1(TUninstallRun run) : run_(std::move(run)) {
  SetCaption(QStringLiteral("Tarnivo Uninstall"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  SetClientSize(496, 360);
  setFont(ui::DefaultFormFont());

  auto* panel = ui::Place<TPanel>(this, "Page", 0, 0, 496, 360);
  panel->SetColor(Qt::white);
  auto text = [](QWidget* parent, int x, int y, const QString& caption, bool bold = false) {
    auto* label = new TLabel(parent);
    label->setFont(ui::SansFont(ui::kEightPointPixels, bold));
    label->SetCaption(caption);
    label->SetTransparent(true);
    label->move(x, y);
    return label;
  };
  text(panel, 27, 10, QStringLiteral("Uninstall Status"), true);
  text(panel, 43, 28, QStringLiteral("Please wait while Tarnivo is removed from your computer."));
  auto* picture = ui::Place<TImage>(panel, "StatusPicture", 448, 10, 32, 32);
  picture->Picture().SetBitmap(StatusPicture());
  auto* grey = ui::Place<TPanel>(panel, "Body", 0, 58, 496, 302);
  grey->SetColor(QColor(240, 240, 240));
  text(grey, 44, 22, QStringLiteral("Uninstall Tarnivo..."));
  Label30 = text(grey, 44, 40, QString());
  ProgressBar1 = ui::Place<QProgressBar>(grey, "ProgressBar1", 44, 120 - 58, 410, 17);
  ProgressBar1->setTextVisible(false);
  Button14 = ui::Place<QPushButton>(grey, "Button14", 408, 328 - 58, 75, 21);
  Button14->setText(QStringLiteral("Cancel"));

  Timer1.SetEnabled(false);
  Timer1.SetInterval(1000);
  Timer1.SetOnTimer([this] { Timer1Timer(); });
  OnShow = [this] { FormShow(); };
  OnClose = [this] { FormClose(); };
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  Aborted = false;
  ConverterRunning = false;
  secondRun_ = run_.Own.Path.filename() != kInstalledName;
  if (!secondRun_) {
    FirstRun();
    return;
  }
  if (!run_.Own.Known()) {
    // Without its own folder the copy knows neither its list nor which list to delete at the end.
    Aborted = true;
    Tell(this, QString::fromUtf8(SUninstallError) + QLatin1Char('\r') + Refused(run_.Own.Path, run_.Own.Unknown));
    EndProgram();
    return;
  }
  BaseDir = os::IncludeTrailingPathDelimiter(run_.Own.Path.parent_path().string());
  LoadList();
}

void TForm1::FirstRun() {
  if (Tip(this, QString::fromUtf8(SConfirmRemoval), ui::TMsgButtons::YesNo, ui::TMsgIcon::Question) != mrYes) {
    Aborted = true;
    EndProgram();
    return;
  }
  for (const os::TProcessEntry& process : run_.Processes()) {
    if (process.ExeFile.find("Tarnivo") != std::string::npos) {
      Aborted = true;
      ConverterRunning = true;
      return;  // the window is shown and the timer reports the refusal
    }
  }
  if (QString why; !StartCopy(why)) {
    Aborted = true;
    Tell(this, why.isEmpty() ? QString::fromUtf8(SUninstallError)
                                   : QString::fromUtf8(SUninstallError) + QLatin1Char('\r') + why);
  }
  EndProgram();
}

bool TForm1::StartCopy(QString& why) {
  why.clear();
  if (!run_.Own.Known()) {
    why = Refused(run_.Own.Path, run_.Own.Unknown);
    return false;
  }
  std::error_code ec;
  const fs::path installFolder = fs::canonical(run_.Own.Path.parent_path(), ec);
  if (ec) return false;
  const fs::path image = run_.Own.Image.empty() ? run_.Own.Path : run_.Own.Image;
  const TCopyOutcome outcome = StartPrivateCopy({installFolder, image, CopyFolderBases()});
  if (outcome.Started) return true;
  if (!outcome.Unusable.empty()) {
    // The program's own file is named as the user knows it.
    why = Refused(outcome.Unusable == image ? run_.Own.Path : outcome.Unusable, outcome.UnusableReason);
    return false;
  }
  why = QString::fromUtf8(SCopyNotStarted);
  for (const TFolderRefusal& r : outcome.Refusals)
    why += QLatin1Char('\r') + QString::fromStdString(r.Folder.string() + ": " + r.Reason);
  return false;
}

void TForm1::LoadList() {
  const fs::path path = BaseDir + os::kListName;
  // A copy reads its list only in a folder the first run could have made: one that another user
  // made, or could have put in its place, may hold a list of theirs. Such a copy touches nothing.
  TPrivateFolder folder = OpenPrivateFolder(run_.Own.Path);
  if (folder.IsCopy && !folder.Refusal.empty()) {
    Aborted = true;
    Tell(this, QString::fromUtf8(SUninstallError) + QLatin1Char('\r') + Refused(folder.Folder, folder.Refusal));
    EndProgram();
    return;
  }
  os::TInstallListText list = folder.IsCopy ? os::ReadInstallListAt(folder.Fd(), os::kListName) : os::ReadInstallList(path);
  ListBox1 = std::move(list.Lines);
  // Everything the copy needs is in memory now: its folder goes before anything can wait on the
  // user, so that no signal (a logout, say) leaves the copy behind.
  LeavePrivateFolder(folder);
  if (!list.Usable) {
    Aborted = true;
    Tell(this, QString::fromUtf8(SUninstallError) + QLatin1Char('\r') + Refused(path, list.Refusal));
    Close();
  }
}

void TForm1::FormShow() {
  // In the middle of the screen, as the converter's window opens: the window system would leave it
  // in the corner, and the refusal and the closing report open in the middle of their owner.
  move(ui::CentredOrigin(0, ui::ScreenWidth(), Width()), ui::CentredOrigin(0, ui::ScreenHeight(), Height()));
  Timer1.SetEnabled(true);
}

void TForm1::Timer1Timer() {
  Timer1.SetEnabled(false);
  if (ConverterRunning) {
    Tip(this, ConverterRunningText(), ui::TMsgButtons::Ok, ui::TMsgIcon::Error);
    Close();
    return;
  }
  if (Aborted) return;

  const int count = static_cast<int>(ListBox1.size());
  ProgressBar1->setRange(1, std::max(1, count - 1));
  ProgressBar1->reset();
  Show();
  if (TApplication* app = Application()) app->ProcessMessages();
  run_.Pause(200);

  if (!DdeClientConv1.OpenLink()) {
    Tell(this, QString::fromUtf8(SNoGroupDelete));
    EndProgram();
    return;
  }
  // The group the setup made.
  DdeClientConv1.ExecuteMacro("[DeleteGroup(Tarnivo)]");
  DdeClientConv1.CloseLink();

  RemoveFiles();

  if (notRemoved_.empty()) {
    Tip(this, QString::fromUtf8(SRemoved), ui::TMsgButtons::Ok, ui::TMsgIcon::Question);
  } else {
    // Nothing taken away (an installation of another user, say) is no removal at all.
    QString text = QString::fromUtf8(removed_ == 0 ? SNothingRemoved : SNotAllRemoved);
    const int failed = static_cast<int>(notRemoved_.size());
    for (int i = 0; i < failed && i < kReportedPaths; ++i)
      text += QLatin1Char('\r') + QString::fromStdString(notRemoved_[static_cast<std::size_t>(i)]);
    if (failed > kReportedPaths) text += QStringLiteral("\r(%1 more)").arg(failed - kReportedPaths);
    Tip(this, text, ui::TMsgButtons::Ok, removed_ == 0 ? ui::TMsgIcon::Error : ui::TMsgIcon::Warning);
  }
  os::ShellOpen(os::ShellVerb::Default, TARNIVO_HOME_PAGE);
  if (TApplication* app = Application()) app->ProcessMessages();
  Close();
}

void TForm1::RemoveFiles() {
  notRemoved_.clear();
  removed_ = 0;
  os::TRemovalScope scope;
  // The installation folder is the one the first run was started from; started in any other way,
  // the program's own folder.
  fs::path folder = !run_.Arguments.empty() && fs::path(run_.Arguments.front()).is_absolute()
                        ? fs::path(run_.Arguments.front())
                        : fs::path(BaseDir);
  std::error_code ec;
  scope.InstallFolder = fs::canonical(folder, ec);
  if (ec) scope.InstallFolder.clear();
  if (fs::path desktop = os::DesktopFolder(); !desktop.empty()) scope.Launcher = desktop / os::kLauncherName;

  for (std::size_t i = 1; i < ListBox1.size(); ++i) {
    const std::string& line = ListBox1[i];
    Label30->SetCaption(QString::fromStdString(line));
    TRemoval outcome = TRemoval::Refused;
    if (std::optional<os::TListedFile> file = os::CheckListedPath(scope, line)) {
      outcome = RemoveListedFile(*file);
    } else if (line.empty() || line.front() == '/') {
      // A path that names nothing is as good as removed; anything else was not ours to remove.
      // A line that is not an absolute path is neither: it is what is left of a name cut at a line
      // break, whose file stays, so it is reported, never taken for gone.
      std::error_code missing;
      if (!fs::exists(fs::symlink_status(line, missing))) outcome = TRemoval::Missing;
    }
    if (outcome == TRemoval::Refused || outcome == TRemoval::Failed) notRemoved_.push_back(line);
    ProgressBar1->setValue(static_cast<int>(i));
    // The pause paces the progress of what is taken away; a line that takes nothing away costs
    // none, so a list of many such lines does not hold the window for minutes.
    if (outcome == TRemoval::Removed) {
      ++removed_;
      run_.Pause(10);
    }
    if (TApplication* app = Application()) app->ProcessMessages();
  }
}

void TForm1::FormClose() {
  if (secondRun_) {
    std::error_code ec;
    fs::remove(fs::path(BaseDir + os::kListName), ec);
  }
  // Closing the window ends the program, also while it is still being made (an unusable list).
  EndProgram();
}

void TForm1::EndProgram() {
  ended_ = true;
  hide();
  if (TApplication* app = Application()) app->Terminate();
}

}  // namespace uninstall
