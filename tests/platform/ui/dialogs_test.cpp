// The open dialog's filters on Qt's own file dialog: patterns match in either case. The folder
// browser: the window it belongs to and its look.
#include <QAbstractItemModel>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "owned_dialog.h"
#include "test_app.h"
#include "ui/dialogs.h"
#include "ui/folder_browser.h"
#include "ui/form.h"

namespace {

// Each letter of a pattern becomes a bracket of its lower and upper case, and other characters
// stay. The filter string alternates description and patterns at each bar. Each pair becomes
// "description (patterns)", with the semicolons between patterns turned into spaces, while the
// description keeps its text, semicolons and all.
TEST(OpenDialog, PatternsAreMadeCaseFree) {
  EXPECT_EQ(ui::CaseInsensitivePattern("*.Mp4"), "*.[mM][pP]4");
  EXPECT_EQ(ui::CaseInsensitivePattern("*.dvr-ms"), "*.[dD][vV][rR]-[mM][sS]");
  const QStringList filters = ui::QtNameFilters("AVI *.avi;*.avm|*.avi;*.avm|All|*.MP4");
  ASSERT_EQ(filters.size(), 2);
  EXPECT_EQ(filters[0], "AVI *.avi;*.avm (*.[aA][vV][iI] *.[aA][vV][mM])");
  EXPECT_EQ(filters[1], "All (*.[mM][pP]4)");
}

TEST(OpenDialog, ShowsFilesWhateverTheCaseOfTheirExtension) {
  TestApp();
  const auto dir = std::filesystem::path(TARNIVO_TEST_TMP) / "open-dialog";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Three of the four names end in mp4 or mkv in differing cases; notes.txt must stay hidden under
  // either filter.
  for (const char* name : {"CLIP.MP4", "clip.mp4", "Holiday.Mkv", "notes.txt"}) std::ofstream(dir / name) << "x";

  ui::TOpenDialog open;
  open.Filter = "Other Media *.mp4;*.mkv|*.mp4;*.mkv|All Media|*.AVI;*.MP4;*.MKV";
  // The first filter lists lower-case patterns and the second upper-case ones; each must show the
  // same three files.
  for (int index : {1, 2}) {
    SCOPED_TRACE(index);
    open.FilterIndex = index;
    QFileDialog dialog;
    // Qt's widget dialog rather than the platform's, so that its list view can be found by object
    // name below.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    ui::ConfigureFileDialog(dialog, open);
    EXPECT_TRUE(dialog.testOption(QFileDialog::HideNameFilterDetails));
    dialog.setDirectory(QString::fromStdString(dir.string()));
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    std::set<QString> shown;
    // The folder's rows come some time after setDirectory, so they are read again every 20 ms, for
    // at most 100 tries, until three names are there; the set is cleared each time so that only
    // the latest listing counts.
    for (int attempt = 0; attempt < 100 && shown.size() < 3; ++attempt) {
      QTest::qWait(20);
      shown.clear();
      QAbstractItemModel* model = view->model();
      // Rows are counted under the view's root index, the folder set above, not at the model's
      // top.
      const QModelIndex root = view->rootIndex();
      for (int r = 0; r < model->rowCount(root); ++r) shown.insert(model->index(r, 0, root).data().toString());
    }
    EXPECT_EQ(shown, (std::set<QString>{"CLIP.MP4", "clip.mp4", "Holiday.Mkv"}));
  }
}

// Asked from a control of a window drawn with a style sheet of light text (the converter's settings
// dialog), the browser once was a child of that window and took its labels' colour on, light grey
// on its own light grey.
TEST(FolderBrowser, BelongsToTheShownWindowOfItsOwnerAsItsTransientInThePlatformsLook) {
  TestApp();
  TForm styled;
  styled.setObjectName(QStringLiteral("styled"));
  styled.setStyleSheet(QStringLiteral("QLabel { color: #e3e8ef; background: transparent; }"));
  auto* field = new QLineEdit(&styled);
  TForm hidden;
  styled.Show();

  struct Case {
    const char* owner;
    QWidget* asked;
    const QWidget* belongsTo;
  } cases[] = {{"a control of a shown window", field, &styled},
               {"the shown window itself", &styled, &styled},
               {"a hidden window", &hidden, nullptr},
               {"none", nullptr, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    // Starts with a value so that the check below shows whether BrowseForFolder gave no folder:
    // WhileUp rejects the browser, and a rejected browse must give none.
    std::optional<QString> chosen = QStringLiteral("not asked");
    const auto check = [&](QFileDialog& browser) {
      EXPECT_EQ(browser.fileMode(), QFileDialog::Directory);
      owned_dialog::ExpectPlatformLook(browser);
      // A control stands for its window: the expected transient parent is the shown window's
      // handle, and none for a hidden window or no owner.
      EXPECT_EQ(owned_dialog::TransientParent(browser), c.belongsTo ? c.belongsTo->windowHandle() : nullptr);
    };
    const bool up = owned_dialog::WhileUp<QFileDialog>([&] { chosen = ui::BrowseForFolder(c.asked, QString()); }, check);
    EXPECT_TRUE(up) << "no browser came up";
    EXPECT_FALSE(chosen.has_value()) << chosen->toStdString();
  }
}

TEST(FolderBrowser, GivesTheFolderChosen) {
  TestApp();
  const auto dir = std::filesystem::path(TARNIVO_TEST_TMP) / "folder-browser";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "Stills");
  const QString stills = QString::fromStdString((dir / "Stills").string());
  std::optional<QString> chosen;
  const auto choose = [&](QFileDialog& browser) {
    browser.setDirectory(stills);
    static_cast<QDialog&>(browser).accept();  // the file dialog's own, as its button does
  };
  EXPECT_TRUE(owned_dialog::WhileUp<QFileDialog>([&] { chosen = ui::BrowseForFolder(nullptr, QString()); }, choose));
  // value_or makes a cancelled browse fail with a readable text instead of throwing from value().
  EXPECT_EQ(chosen.value_or(QStringLiteral("(cancelled)")).toStdString(), stills.toStdString());
}

}  // namespace
