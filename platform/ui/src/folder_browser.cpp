#include "ui/folder_browser.h"

#include <QFileDialog>

#include <utility>

#include "ui/form.h"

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
  // No child of its owner, whose style sheet a child would take on: it belongs to the owner as
  // its transient alone, in the platform's own look, as the file dialogs do. An empty title
  // leaves Qt's own for a folder dialog.
  QFileDialog dialog(nullptr, title);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  SetTransientOwner(dialog, owner);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  QString folder = dialog.selectedFiles().front();
  if (folder.isEmpty()) return std::nullopt;
  return folder;
}

FolderBrowserHandler SetFolderBrowserHandler(FolderBrowserHandler handler) {
  return std::exchange(CurrentBrowser(), std::move(handler));
}

}  // namespace ui
