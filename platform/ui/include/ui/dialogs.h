#pragma once
// The plain message box and the file dialogs, behind seams that tests answer.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace ui {

// A plain message box with one OK button; the caption is the application's title. owner: the
// window it is asked from, which it belongs to (ui::SetTransientOwner); null for none.
void ShowMessage(const QString& text, const QWidget* owner = nullptr);
using MessageBoxHandler = std::function<void(const QString& text, const QString& caption)>;
// Replaces the message box (an empty function puts the real one back); returns the one before.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Options of the open dialog, as the forms set them.
struct TOpenOptions {
  bool HideReadOnly = false;
  bool FileMustExist = false;
  bool EnableSizing = false;
};

// An open dialog: a filter list of "description|patterns" pairs, the one-based filter chosen at
// first, and the options; Execute asks for one file.
class TOpenDialog {
public:
  explicit TOpenDialog(QWidget* owner = nullptr) : owner_(owner) {}
  QString Filter;       // "AVI *.avi|*.avi;*.avm|…"
  int FilterIndex = 1;
  TOpenOptions Options;
  QString FileName;     // the file chosen by the last Execute that was not cancelled
  QString Title;

  // True with FileName set when a file was chosen, false when the user cancelled.
  bool Execute();
  QWidget* Owner() const { return owner_; }

private:
  QWidget* owner_;
};

// Sets up Qt's file dialog as the open dialog asks: its filters, the one chosen, its options.
void ConfigureFileDialog(QFileDialog& dialog, const TOpenDialog& open);

using OpenDialogHandler = std::function<std::optional<QString>(const TOpenDialog& dialog)>;
OpenDialogHandler SetOpenDialogHandler(OpenDialogHandler handler);

// A save dialog over the same kind of filter list. A name typed without an extension gets the
// chosen filter's first one; the filter chosen stays chosen for the next Execute.
class TSaveDialog {
public:
  explicit TSaveDialog(QWidget* owner = nullptr) : owner_(owner) {}
  QString Filter;
  int FilterIndex = 1;
  QString FileName;
  QString Title;

  bool Execute();
  QWidget* Owner() const { return owner_; }

private:
  QWidget* owner_;
};

// A test's answer: the chosen name and the one-based filter index, or nothing for Cancel.
struct TSaveAnswer {
  QString FileName;
  int FilterIndex = 1;
};
using SaveDialogHandler = std::function<std::optional<TSaveAnswer>(const TSaveDialog& dialog)>;
SaveDialogHandler SetSaveDialogHandler(SaveDialogHandler handler);

// The filter text turned into the name filters of Qt's file dialog. Each pattern matches its
// letters in either case ("*.avi" also finds "CLIP.AVI"), as the file names of the system the
// filters were written for do.
// caseFree false keeps the patterns as written (the save dialog derives extensions from them).
QStringList QtNameFilters(const QString& filter, bool caseFree = true);
// The wildcard pattern with every letter made a choice of both cases: "*.Mp4" → "*.[mM][pP]4".
QString CaseInsensitivePattern(const QString& pattern);

}  // namespace ui
