#include "ui/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include <utility>

#include "ui/application.h"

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
}  // namespace

void ShowMessage(const QString& text) {
  QString caption = Application() ? Application()->Title() : QString();
  if (const auto& handler = CurrentMessageBox()) {
    handler(text, caption);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(CurrentMessageBox(), std::move(handler));
}

OpenDialogHandler SetOpenDialogHandler(OpenDialogHandler handler) {
  return std::exchange(CurrentOpenDialog(), std::move(handler));
}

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

QStringList QtNameFilters(const QString& filter) {
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList result;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& p : patterns) p = CaseInsensitivePattern(p.trimmed());
    result << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return result;
}

void ConfigureFileDialog(QFileDialog& dialog, const TOpenDialog& open) {
  dialog.setWindowTitle(open.Title);
  dialog.setFileMode(open.Options.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::ReadOnly, false);
  // The descriptions carry the patterns as the user should read them; the case-free patterns
  // behind them stay out of sight.
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  const QStringList filters = QtNameFilters(open.Filter);
  dialog.setNameFilters(filters);
  if (open.FilterIndex >= 1 && open.FilterIndex <= filters.size()) dialog.selectNameFilter(filters[open.FilterIndex - 1]);
}

bool TOpenDialog::Execute() {
  std::optional<QString> chosen;
  if (const auto& handler = CurrentOpenDialog()) {
    chosen = handler(*this);
  } else {
    QFileDialog dialog(owner_, Title);
    ConfigureFileDialog(dialog, *this);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = dialog.selectedFiles().front();
  }
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

}  // namespace ui
