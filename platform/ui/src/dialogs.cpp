/*
 * Shows messages and open and save file dialogs, each sent to a handler when one is installed
 * through its Set...Handler function and to a Qt dialog otherwise. Filters come as
 * "description|patterns|description|patterns" and are turned into Qt name filters. Each Qt dialog
 * is made without a parent and set transient for its owner's window. After a save, the chosen
 * filter's first extension is added to a file name that has no suffix.
 */
#include "ui/dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <utility>

#include "ui/application.h"
#include "ui/form.h"

namespace ui {
namespace {
MessageBoxHandler& CurrentMessageBox() {
  static MessageBoxHandler handler;
  return handler;
}
OpenDialogHandler& CurrentOpenDialog() {
  static OpenDialogHandler handler;
  return handler;
}
SaveDialogHandler& CurrentSaveDialog() {
  static SaveDialogHandler handler;
  return handler;
}

// The first extension of a filter's pattern list ("*.jpg;*.jpeg" gives ".jpg"); empty for "*.*".
QString FirstExtension(const QString& filter, int index) {
  QStringList parts = filter.split(QLatin1Char('|'));
  // FilterIndex is 1-based and counts pairs: index 2 in "Text|*.txt|Images|*.png;*.jpg" gives at =
  // 3, the "*.png;*.jpg" part, and so ".png".
  qsizetype at = 2 * (index - 1) + 1;
  if (index < 1 || at >= parts.size()) return QString();
  QString first = parts[at].split(QLatin1Char(';')).front().trimmed();
  if (!first.startsWith(QStringLiteral("*.")) || first.mid(2).contains(QLatin1Char('*'))) return QString();
  return first.mid(1);
}
}  // namespace

void ShowMessage(const QString& text, const QWidget* owner) {
  // Without an application the caption is empty.
  QString caption = Application() ? Application()->Title() : QString();
  if (const auto& handler = CurrentMessageBox()) {
    handler(text, caption);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  SetTransientOwner(box, owner);
  box.exec();
}

// Each Set...Handler returns the handler it replaces, so a caller can put it back; an empty
// handler brings back the Qt dialog.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(CurrentMessageBox(), std::move(handler));
}

OpenDialogHandler SetOpenDialogHandler(OpenDialogHandler handler) {
  return std::exchange(CurrentOpenDialog(), std::move(handler));
}

// Each character with two cases becomes a bracket class, so "*.Jpg" gives "*.[jJ][pP][gG]"; '*',
// '.' and digits stay as they are.
QString CaseInsensitivePattern(const QString& pattern) {
  QString out;
  for (QChar c : pattern) {
    const QChar lower = c.toLower(), upper = c.toUpper();
    if (lower == upper)
      out += c;
    else
      out += QLatin1Char('[') + lower + upper + QLatin1Char(']');
  }
  return out;
}

QStringList QtNameFilters(const QString& filter, bool caseFree) {
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList result;
  // Walks the pairs: "Images|*.png; *.jpg" gives "Images (*.png *.jpg)". A last description with
  // no pattern part is dropped, and empty patterns are skipped.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p = caseFree ? CaseInsensitivePattern(p.trimmed()) : p.trimmed();
    result << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return result;
}

void ConfigureFileDialog(QFileDialog& dialog, const TOpenDialog& open) {
  dialog.setWindowTitle(open.Title);
  // Without FileMustExist any typed name is accepted.
  dialog.setFileMode(open.Options.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::ReadOnly, false);
  // The descriptions carry the patterns as the user should read them; the case-free patterns
  // behind them stay out of sight.
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  // Uses QtNameFilters' default caseFree; the save dialog passes false.
  const QStringList filters = QtNameFilters(open.Filter);
  dialog.setNameFilters(filters);
  // An out-of-range FilterIndex selects nothing here and leaves the choice to Qt.
  if (open.FilterIndex >= 1 && open.FilterIndex <= filters.size()) dialog.selectNameFilter(filters[open.FilterIndex - 1]);
}

bool TOpenDialog::Execute() {
  std::optional<QString> chosen;
  if (const auto& handler = CurrentOpenDialog()) {
    chosen = handler(*this);
  } else {
    // No child of its owner, whose style sheet a child would take on (drawn for the forms'
    // pictures, not for Qt's dialogs): it belongs to the owner as its transient alone.
    QFileDialog dialog(nullptr, Title);
    ConfigureFileDialog(dialog, *this);
    SetTransientOwner(dialog, owner_);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = dialog.selectedFiles().front();
  }
  // A handler that gives no name counts as cancelled, and FileName is then left as it was.
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

SaveDialogHandler SetSaveDialogHandler(SaveDialogHandler handler) {
  return std::exchange(CurrentSaveDialog(), std::move(handler));
}

bool TSaveDialog::Execute() {
  std::optional<TSaveAnswer> chosen;
  if (const auto& handler = CurrentSaveDialog()) {
    chosen = handler(*this);
  } else {
    QFileDialog dialog(nullptr, Title);  // the owner's transient, as the open dialog
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The overwrite question is the caller's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters = QtNameFilters(Filter, false);
    dialog.setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
    SetTransientOwner(dialog, owner_);
    // indexOf gives -1 for a filter not in the list, so the answer's index is 0, which keeps
    // FilterIndex as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = TSaveAnswer{dialog.selectedFiles().front(),
                           static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1};
  }
  if (!chosen) return false;
  if (chosen->FilterIndex >= 1) FilterIndex = chosen->FilterIndex;
  FileName = chosen->FileName;
  // The extension follows the filter now selected: "report" under "Text|*.txt" with index 1
  // becomes "report.txt", while "report.csv" and any name under "*.*" stay as they are.
  QString extension = FirstExtension(Filter, FilterIndex);
  if (!FileName.isEmpty() && QFileInfo(FileName).suffix().isEmpty() && !extension.isEmpty()) FileName += extension;
  return true;
}

}  // namespace ui
