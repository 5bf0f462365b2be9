// The tab's result row and its avatar loader: avatars shaped into the cache (or nothing), the profile
// route, the sheet's order and closing.
#include <gtest/gtest.h>

#include "Classes/search/SearchCell.h"
#include "Classes/search/SearchIconDownloader.h"
#include "Classes/api/KWJSON.h"
#include "SearchTestSupport.h"
#include "platform/ui/ActionSheet.h"

namespace veltrin::testing {
namespace {

using platform::graphics::Image;
using platform::net::TestResponder;
using platform::ui::IndexPath;

// Drives SearchCell and SearchIconDownloader with a recording delegate in place of the screen.
// Owner stands in for both delegates: each row action appends a word to calls, and each finished
// avatar appends its table row to loaded, so one vector comparison checks which callbacks came,
// how often and in what order. Avatar bodies are served by a scripted responder and end up in the
// shell's image map, while the fixture's clock is run until the delegate hears back. The row tests
// need a delegate and a status set before an action is sent.
struct Owner : SearchCellDelegate, SearchIconDownloaderDelegate {
  void normalReplyWithStatus(const std::shared_ptr<SearchItem>&) override { calls.push_back("reply"); }
  void replyAllWithStatus(const std::shared_ptr<SearchItem>&) override { calls.push_back("replyAll"); }
  void dmTweetWithStatus(const std::shared_ptr<SearchItem>&) override { calls.push_back("dm"); }
  void retweetQuoteWithStatus(const std::shared_ptr<SearchItem>&) override { calls.push_back("quote"); }
  void retweetNormalWithStatus(const std::shared_ptr<SearchItem>&) override { calls.push_back("retweet"); }
  void emailTweetWithStatus(const std::shared_ptr<SearchItem>&) override { calls.push_back("email"); }
  void translateTweet2(const std::shared_ptr<SearchItem>&) override { calls.push_back("translate"); }
  void showMyProfile(const std::shared_ptr<UserAccount>&) override { calls.push_back("own profile"); }
  void showProfile(const std::string& name) override { calls.push_back("profile " + name); }
  void appImageDidLoad(const IndexPath& indexPath) override { loaded.push_back(indexPath.row); }
  std::vector<std::string> calls;
  std::vector<int> loaded;
};

// The extra text is spliced into the result as raw JSON members, and the parsed value is
// dereferenced at once, so it has to keep the JSON valid.
std::shared_ptr<SearchItem> item(const std::string& author, const std::string& extra = "") {
  return std::make_shared<SearchItem>(*KWJSON().objectWithString(resultJSON(1, author, "", extra)));
}

std::string pngOf(int width, int height) {
  Image image = Image::create(width, height);
  auto data = image.encodePNG();
  return std::string(data.begin(), data.end());
}

class SearchCellTest : public SearchScreenTest {
 protected:
  std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

TEST_F(SearchCellTest, AvatarsAreShapedIntoTheCacheAndBadBodiesCacheNothing) {
  struct AvatarCase {
    std::string body;
    const char* type;
    bool cached;
  };
  // Half a PNG still starts with the PNG signature and is served as image/png, so only a failed
  // decode can keep it out of the cache.
  std::string truncated = pngOf(48, 48);
  truncated.resize(truncated.size() / 2);
  // A small square and a tall 100 by 200 image both have to come out as 72 by 72.
  const AvatarCase cases[] = {
      {pngOf(48, 48), "image/png", true},
      {pngOf(100, 200), "image/png", true},
      {"<html>not found</html>", "text/html", false},
      {truncated, "image/png", false},
  };
  for (const AvatarCase& c : cases) {
    SCOPED_TRACE(c.body.size());
    // The cases share one author and so one cache key; without this, the first image would still
    // be found when a bad body is tested.
    shell.images.clear();
    owner->loaded.clear();
    TestResponder::Scope scope("GET", "http://img.test/", TestResponder::Response::text(200, c.body, c.type));
    auto downloader = std::make_shared<SearchIconDownloader>();
    downloader->setSt(item("bob"));
    downloader->setIndexPathInTableView(IndexPath::forRow(3, 0));
    downloader->setDelegate(owner);
    downloader->startDownload();
    // The delegate is told about unusable bodies too, so this wait ends the same way in all four
    // cases, with row 3 taken from the index path.
    ASSERT_TRUE(clock.runUntil([&] { return !owner->loaded.empty(); }, 20));
    EXPECT_EQ(owner->loaded, std::vector<int>{3});
    auto found = shell.images.find("http://img.test/bob_bigger.png");
    // This has to stop the test on a mismatch, because the iterator is dereferenced next when an
    // image is expected.
    ASSERT_EQ(found != shell.images.end(), c.cached);
    if (c.cached) {
      EXPECT_EQ(found->second->pixelWidth(), 72);
      EXPECT_EQ(found->second->pixelHeight(), 72);
    }
  }
}

TEST_F(SearchCellTest, TheAvatarOpensTheOwnProfileOnlyForTheExactName) {
  auto cell = SearchCell::create();
  cell->setDelegate(owner);
  // Only "alice" equals the account's name. "Alice" differs in case alone and still takes the
  // route for other people's profiles.
  for (const char* author : {"alice", "Alice", "carol"}) {
    cell->setStatus(item(author));
    cell->goToProfile();
  }
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"own profile", "profile Alice", "profile carol"}));
}

TEST_F(SearchCellTest, TheSheetOffersSevenActionsAndClosesWithoutOne) {
  auto cell = SearchCell::create();
  cell->setDelegate(owner);
  cell->setStatus(item("bob", R"("geo":{"coordinates":[1,2]})"));
  EXPECT_FALSE(cell->contentView()->viewWithTag(10)->isHidden());
  EXPECT_TRUE(cell->contentView()->viewWithTag(7)->isHidden());
  EXPECT_EQ(cell->contentView()->viewWithTagAs<platform::ui::Label>(3)->text(), "0 s ");
  cell->promptReply();
  // Holding the sheet here lets the test ask about it after the cell has moved on to another
  // result.
  auto sheet = cell->actionSheet();
  ASSERT_TRUE(sheet);
  std::vector<std::string> titles;
  for (int i = 0; i < sheet->numberOfButtons(); ++i) titles.push_back(sheet->buttonTitleAtIndex(i));
  EXPECT_EQ(titles, (std::vector<std::string>{"Reply", "Reply All", "Direct Message", "Quoted Retweet (RT)", "Retweet",
                                              "Email Tweet", "Translate"}));
  // Showing another result closes the sheet and sends nothing.
  cell->setStatus(item("carol"));
  EXPECT_FALSE(sheet->isVisible());
  EXPECT_TRUE(owner->calls.empty());
  // A tap uses up the sheet, so each round prompts again. Button index i has to give the i-th
  // call, in the same order as the titles above.
  for (int index = 0; index < 7; ++index) {
    cell->promptReply();
    cell->actionSheet()->tapButton(index);
  }
  EXPECT_EQ(owner->calls, (std::vector<std::string>{"reply", "replyAll", "dm", "quote", "retweet", "email", "translate"}));
}

}  // namespace
}  // namespace veltrin::testing
