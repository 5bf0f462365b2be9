/*
 * Checks that avatars fetched for the timeline's rows reach the right cells, the pane and the
 * image cache. A responder answers each avatar request with the same generated PNG and notes its
 * URL. A test fills shell.list, loads the screen, which puts a downloader for each row in
 * imageDownloadsInProgress, and runs the clock until none is loading before it reads the images.
 * shell.images is the cache: tests clear it to force a new fetch, or fill it to fake a finished
 * one.
 */
#include <gtest/gtest.h>

#include "TimelineTestSupport.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Image;
using platform::ui::IndexPath;

class TimelineAvatarTest : public TimelineScreenTest {
 protected:
  void SetUp() override {
    TimelineScreenTest::SetUp();
    // Four bytes a pixel, 25,600 in all. The picture is 80 pixels wide while the tests expect 72,
    // so a passing width also shows that it was scaled down after the download.
    std::vector<std::uint8_t> rgba(80 * 80 * 4, 200);
    const auto png = Image::fromRGBA(80, 80, rgba.data()).encodePNG();
    avatars_ = platform::net::TestResponder::install([this, png](const platform::net::URLRequest& request)
                                                         -> std::optional<platform::net::TestResponder::Response> {
      const std::string url = request.url().absoluteString();
      if (url.find("img.test") == std::string::npos) return std::nullopt;
      fetched.push_back(url);
      platform::net::TestResponder::Response response;
      response.body = png;
      return response;
    });
  }
  void TearDown() override {
    // The handler writes to this fixture through its captured pointer, so it goes before the rest
    // is taken down.
    platform::net::TestResponder::remove(avatars_);
    TimelineScreenTest::TearDown();
  }
  std::shared_ptr<TimeZoneCell> cellAt(int row) {
    return std::dynamic_pointer_cast<TimeZoneCell>(screen->tableView->cellForRow(IndexPath::forRow(row, 0)));
  }
  // Finished downloaders stay in the map, so each is asked in turn. An empty map counts as not
  // loading, which is why a test checks the map's size before it waits.
  bool loading() {
    for (const auto& [path, downloader] : screen->imageDownloadsInProgress)
      if (downloader->isLoading()) return true;
    return false;
  }

  std::vector<std::string> fetched;
  int avatars_ = 0;
};

TEST_F(TimelineAvatarTest, RowsAtRestGetTheirAvatarsRevealed) {
  shell.list = {statusWithID(30, "ann"), statusWithID(20, "ben"), statusWithID(10, "cid")};
  load();
  ASSERT_EQ(screen->imageDownloadsInProgress.size(), 3u);
  ASSERT_TRUE(clock.runUntil([&] { return !loading(); }, 20));
  EXPECT_EQ(fetched.size(), 3u);
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    auto cell = cellAt(row);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->avatar()->imageForState(0).pixelWidth(), 72);
    const auto* reveal = cell->avatar()->layer().animationForKey("reveal");
    ASSERT_TRUE(reveal);
    EXPECT_DOUBLE_EQ(reveal->duration, 0.2);
  }
  // A reload finds the cache and fetches nothing more.
  screen->reloadTable();
  screen->loadImagesForOnscreenRows();
  EXPECT_EQ(fetched.size(), 3u);
}

// Beside the list an account change shows the new account's first status in the pane at once; the
// change emptied the image cache, so its author's avatar comes with its row's.
TEST_F(TimelineAvatarTest, AfterAnAccountChangeThePaneShowsTheNewFirstStatusAndItsAvatarWhenItsRowGetsIt) {
  shell.orientation = 1;
  shell.list = {statusWithID(30, "ann"), statusWithID(20, "ben")};
  // The old first status is a favourite and the new one is not, so the plain star below shows that
  // the pane was redrawn for the new status.
  shell.list[0]->setisFave(1);
  load();
  putOnScreen();
  ASSERT_TRUE(clock.runUntil([&] { return !loading(); }, 20));
  tapRow(0);
  ASSERT_EQ(screen->profileButton->imageForState(0).pixelWidth(), 72);

  shell.username = "other";
  shell.list = {statusWithID(90, "zoe"), statusWithID(80, "yan")};
  shell.images.clear();
  screen->changeAccounts();
  EXPECT_EQ(screen->activeStatus, shell.list[0]);
  EXPECT_EQ(screen->screenname->text(), "@zoe");
  EXPECT_EQ(screen->faveIcon->imageForState(0).bundleName(), "notfaveicon.png");
  EXPECT_EQ(screen->profileButton->imageForState(0).bundleName(), "pBack2.png");
  // loading() is also false before a download has begun, so the wait asks for both cached images
  // too.
  ASSERT_TRUE(clock.runUntil([&] { return !loading() && shell.images.size() == 2; }, 20));
  EXPECT_EQ(screen->profileButton->imageForState(0).pixelWidth(), 72);
  EXPECT_EQ(screen->profileButton->imageForState(0).bundleName(), "");
}

TEST_F(TimelineAvatarTest, LateCallbacksOnlyReachTheRowStillShowingTheirStatus) {
  shell.list = {statusWithID(30, "ann"), statusWithID(20, "ben")};
  load();
  ASSERT_TRUE(clock.runUntil([&] { return !loading(); }, 20));

  // A second request for a row cancels the first.
  auto first = screen->imageDownloadsInProgress.at(IndexPath::forRow(0, 0));
  shell.images.clear();
  screen->startIconDownload(shell.list[0], IndexPath::forRow(0, 0));
  screen->startIconDownload(shell.list[0], IndexPath::forRow(0, 0));
  EXPECT_NE(screen->imageDownloadsInProgress.at(IndexPath::forRow(0, 0)), first);
  ASSERT_TRUE(clock.runUntil([&] { return !loading(); }, 20));

  // Rows were put above: the old downloader's row now shows another author and stays as it is.
  auto stale = std::make_shared<IconDownloader>();
  stale->setSt(statusWithID(5, "zoe"));
  stale->setIndexPathInTableView(IndexPath::forRow(1, 0));
  screen->imageDownloadsInProgress[IndexPath::forRow(1, 0)] = stale;
  // The picture is in the cache, so an avatar left empty below means the row was refused, not that
  // there was nothing to show.
  shell.images[stale->st()->pImageURL().text()] = std::make_shared<const Image>(Image::create(72, 72));
  auto cell = cellAt(1);
  cell->avatar()->setImage(Image(), 0);
  screen->appImageDidLoad(IndexPath::forRow(1, 0));
  EXPECT_TRUE(cell->avatar()->imageForState(0).isNull());
  // The map key still says row 1, but the downloader itself now points at row 7 of a list of two.
  stale->setIndexPathInTableView(IndexPath::forRow(7, 0));
  screen->appImageDidLoad(IndexPath::forRow(1, 0));  // beyond the list
  EXPECT_TRUE(cell->avatar()->imageForState(0).isNull());

  // A shown avatar is not replaced.
  auto shown = cellAt(0)->avatar()->imageForState(0);
  ASSERT_FALSE(shown.isNull());
  shell.images[shell.list[0]->pImageURL().text()] = std::make_shared<const Image>(Image::create(72, 72));
  screen->appImageDidLoad(IndexPath::forRow(0, 0));
  EXPECT_EQ(cellAt(0)->avatar()->imageForState(0), shown);
}

}  // namespace
}  // namespace veltrin::testing
