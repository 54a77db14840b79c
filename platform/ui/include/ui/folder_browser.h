#pragma once
// The desktop's folder browser, behind a seam that tests answer.
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace ui {

struct TFolderBrowseRequest {
  QWidget* Owner = nullptr;
  QString Title;
};

// The path of the folder the user chose, or std::nullopt when the browser was cancelled. owner is
// the window it is asked from, which it belongs to (ui::SetTransientOwner); null for none.
std::optional<QString> BrowseForFolder(QWidget* owner, const QString& title);

using FolderBrowserHandler = std::function<std::optional<QString>(const TFolderBrowseRequest& request)>;
// Replaces the browser (an empty function puts the real one back); returns the one before.
FolderBrowserHandler SetFolderBrowserHandler(FolderBrowserHandler handler);

}  // namespace ui
