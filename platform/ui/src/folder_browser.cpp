#include "ui/folder_browser.h"

#include <QFileDialog>

#include <utility>

namespace ui {
namespace {
FolderBrowserHandler& CurrentBrowser() {
  static FolderBrowserHandler handler;
  return handler;
}
}  // namespace

std::optional<QString> BrowseForFolder(QWidget* owner, const QString& title) {
  TFolderBrowseRequest request{owner, title};
  if (const FolderBrowserHandler& handler = CurrentBrowser()) return handler(request);
  QString folder = QFileDialog::getExistingDirectory(owner, title, QString(), QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

FolderBrowserHandler SetFolderBrowserHandler(FolderBrowserHandler handler) {
  return std::exchange(CurrentBrowser(), std::move(handler));
}

}  // namespace ui
