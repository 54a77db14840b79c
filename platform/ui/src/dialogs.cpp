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

QStringList QtNameFilters(const QString& filter) {
  QStringList parts = filter.split(QLatin1Char('|'));
  QStringList result;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    result << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return result;
}

bool TOpenDialog::Execute() {
  std::optional<QString> chosen;
  if (const auto& handler = CurrentOpenDialog()) {
    chosen = handler(*this);
  } else {
    QFileDialog dialog(owner_, Title);
    dialog.setFileMode(Options.FileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    QStringList filters = QtNameFilters(Filter);
    dialog.setNameFilters(filters);
    if (FilterIndex >= 1 && FilterIndex <= filters.size()) dialog.selectNameFilter(filters[FilterIndex - 1]);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
      chosen = dialog.selectedFiles().front();
  }
  if (!chosen) return false;
  FileName = *chosen;
  return true;
}

}  // namespace ui
