/*
 * Checks the about box's fixed layout, that a click on its link hands the address to the shell
 * opener while the box stays up and modal, and that only the close button ends a showing, the next
 * one opening where the box was moved.
 */
#include "about_form.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "os/shell_open.h"
#include "session_state.h"
#include "test_app.h"
#include "ui/window_region.h"

TEST(AboutBox, ShowsAtItsPlaceWithItsRegionVersionAndLink) {
  TestApp();
  TConverterSession session;
  Tabout_form about(session);
  EXPECT_EQ(about.size(), QSize(400, 234));
  EXPECT_EQ(about.pos(), QPoint(417, 334));
  EXPECT_EQ(about.WindowRgn(), ui::StandardWindowRegion(400, 234));
  EXPECT_EQ(about.Label6->Caption(), QStringLiteral("3.4"));
  EXPECT_EQ(about.Label6->pos(), QPoint(345, 81));
  EXPECT_EQ(about.Label2->pos(), QPoint(24, 180));
  EXPECT_EQ(about.Label2->Caption(), QStringLiteral("https://www.example.com/"));
  EXPECT_EQ(about.QorButton2->geometry(), QRect(343, 1, 45, 19));
}

TEST(AboutBox, TheLinkReachesTheOpenerAndOnlyTheCloseButtonEndsTheShowing) {
  TestApp();
  TConverterSession session;
  Tabout_form about(session);
  std::vector<os::ShellRequest> opened;
  // The opener is swapped for one that records each request and reports success, so no browser
  // starts; the previous one is restored right after the showing.
  auto previous = os::SetShellOpener([&](const os::ShellRequest& r) {
    opened.push_back(r);
    return true;
  });
  bool openAfterLink = false;
  // ShowModal runs its own loop until the box closes, so the clicks are queued on a zero timer
  // that fires inside that loop.
  QTimer::singleShot(0, [&] {
    QTest::mouseClick(about.Label2, Qt::LeftButton, {}, QPoint(3, 3));
    openAfterLink = about.Visible() && about.Modal();
    QTest::mouseClick(about.QorButton2, Qt::LeftButton, {}, QPoint(5, 5));
  });
  about.ShowModal();
  os::SetShellOpener(previous);
  EXPECT_TRUE(openAfterLink);
  EXPECT_FALSE(about.Visible());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].Verb, os::ShellVerb::Default);
  EXPECT_EQ(opened[0].Target, "https://www.example.com/");

  // The next showing opens where the box was left.
  about.move(50, 60);
  QPoint shownAt;
  QTimer::singleShot(0, [&] {
    shownAt = about.pos();
    about.QorButton2Click(nullptr);
  });
  about.ShowModal();
  EXPECT_EQ(shownAt, QPoint(50, 60));
}
