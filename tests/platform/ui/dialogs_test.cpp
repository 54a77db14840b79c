// The open dialog's filters on Qt's own file dialog: patterns match in either case.
#include <QAbstractItemModel>
#include <QFileDialog>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "test_app.h"
#include "ui/dialogs.h"

namespace {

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
  for (const char* name : {"CLIP.MP4", "clip.mp4", "Holiday.Mkv", "notes.txt"}) std::ofstream(dir / name) << "x";

  ui::TOpenDialog open;
  open.Filter = "Other Media *.mp4;*.mkv|*.mp4;*.mkv|All Media|*.AVI;*.MP4;*.MKV";
  for (int index : {1, 2}) {
    SCOPED_TRACE(index);
    open.FilterIndex = index;
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    ui::ConfigureFileDialog(dialog, open);
    EXPECT_TRUE(dialog.testOption(QFileDialog::HideNameFilterDetails));
    dialog.setDirectory(QString::fromStdString(dir.string()));
    auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
    ASSERT_NE(view, nullptr);
    std::set<QString> shown;
    for (int attempt = 0; attempt < 100 && shown.size() < 3; ++attempt) {
      QTest::qWait(20);
      shown.clear();
      QAbstractItemModel* model = view->model();
      const QModelIndex root = view->rootIndex();
      for (int r = 0; r < model->rowCount(root); ++r) shown.insert(model->index(r, 0, root).data().toString());
    }
    EXPECT_EQ(shown, (std::set<QString>{"CLIP.MP4", "clip.mp4", "Holiday.Mkv"}));
  }
}

}  // namespace
