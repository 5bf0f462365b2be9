// A post from a composer that a timeline opened from its sheets, in the real program on the stand-in: home,
// mentions and favourites each ask for their first page once the post has gone, without a pull, and home
// shows the reply in its rows; the search screen's composers refresh nothing.
#include <functional>
#include <optional>

#include "Classes/compose/ComposeView.h"
#include "Classes/shell/FavoritesTabScreen.h"
#include "Classes/shell/MentionsTabScreen.h"
#include "Classes/shell/SearchTabScreen.h"
#include "Classes/timeline/TimeZoneCell.h"
#include "DemoShellTest.h"
#include "platform/display/TouchTranslator.h"
#include "platform/net/TestResponder.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::net::TestResponder;
using platform::ui::ActionSheet;
using platform::ui::IndexPath;
using platform::ui::TableView;
using Query = ControlFinder::Query;

enum class ComposerOrigin { RowSheet, PaneSheet };
enum class ComposerKind { Reply, ReplyAll, DirectMessage, Quote };

const char* composerOriginName(ComposerOrigin origin) { return origin == ComposerOrigin::RowSheet ? "row's sheet" : "pane's sheet"; }
const char* composerKindName(ComposerKind kind) {
  switch (kind) {
    case ComposerKind::Reply: return "reply";
    case ComposerKind::ReplyAll: return "reply to all";
    case ComposerKind::DirectMessage: return "direct message";
    case ComposerKind::Quote: return "quoted retweet";
  }
  return "";
}
// The title of the row's sheet that opens the kind's composer.
const char* rowSheetTitle(ComposerKind kind) {
  switch (kind) {
    case ComposerKind::Reply: return "Reply";
    case ComposerKind::ReplyAll: return "Reply All";
    case ComposerKind::DirectMessage: return "Direct Message";
    case ComposerKind::Quote: return "Quoted Retweet (RT)";
  }
  return "";
}

class ComposerRefreshWiringTest : public DemoShellTest {
 protected:
  void SetUp() override {
    DemoShellTest::SetUp();
    // Landscape shows the pane beside the list.
    defaults().setInteger(1, SettingsKeys::split);
    // Every request the program sends, noted on its way to the service.
    noting_ = std::make_unique<TestResponder::Scope>(
        [this](const platform::net::URLRequest& request) -> std::optional<TestResponder::Response> {
          urls_.push_back(request.url().absoluteString());
          return std::nullopt;
        });
  }
  void TearDown() override {
    noting_.reset();
    DemoShellTest::TearDown();
  }

  bool tap(const Query& query) { return ControlFinder::find(*delegate->window(), query).tap(); }
  // The own status that names the account and another person, posted and favourited before the tabs load.
  void postTheOwnStatus() {
    const auto& me = service.demoAccounts().at(0).screenName;
    const auto& other = service.demoAccounts().at(1).screenName;
    ownText_ = "@" + me + " @" + other + " lunch at noon?";
    auto posted = askTheService([&](TwitterClient& client) { client.post(ownText_, 0); });
    ASSERT_TRUE(posted && posted->isDictionary());
    ownID_ = std::stoull((*posted)["id_str"].stringValue());
    askTheService([&](TwitterClient& client) { client.toggleFavorite(ownID_, false); });
  }
  // The row of the own status in `screen`'s list as shown.
  int ownRow(TimeLineView& screen) {
    const auto& list = screen.shownList();
    for (std::size_t row = 0; row < list.size(); ++row)
      if (list[row] && list[row]->ID() == ownID_) return static_cast<int>(row);
    return -1;
  }
  // Opens the kind's composer on the status of `row` from the origin; the composer, or null.
  std::shared_ptr<ComposeView> openComposer(platform::ui::ViewController& screen, TableView& table, int row,
                                            ComposerOrigin origin, ComposerKind kind) {
    if (origin == ComposerOrigin::RowSheet) {
      table.scrollToRow(IndexPath::forRow(row, 0), TableView::ScrollPosition::Middle, false);
      platform::ui::TestDriver::layoutAndDisplayWindows();
      auto cell = table.cellForRow(IndexPath::forRow(row, 0));
      if (!cell || !ControlFinder::byImage(*cell, "reply2.png").tap()) return nullptr;
      if (!tap(Query::title(rowSheetTitle(kind)))) return nullptr;
    } else {
      // Beside the age, clear of the names in the text, which open profiles.
      touchRow(table, row, true);
      auto pane = Query::image(kind == ComposerKind::Quote           ? "sideRetweetButton2.png"
                               : kind == ComposerKind::DirectMessage ? "sideDMButton2.png"
                                                             : "sideReplyButton2.png");
      if (!tap(pane)) return nullptr;
      // The status names another person: the reply button asks which reply.
      const char* choice = kind == ComposerKind::Quote ? "Quoted Retweet (RT)" : kind == ComposerKind::ReplyAll ? "Reply All" : "Reply";
      if (kind != ComposerKind::DirectMessage && (ActionSheet::visibleSheets().empty() || !tap(Query::title(choice))))
        return nullptr;
    }
    return std::dynamic_pointer_cast<ComposeView>(screen.modalViewController());
  }
  // Types `text` into the composer and sends it; whether the composer closed on the service's answer.
  bool send(platform::ui::ViewController& screen, ComposeView& composer, const std::string& text) {
    if (!platform::ui::TestDriver::type(*composer.TweetText(), " " + text)) return false;
    if (!tap(Query::title("Send"))) return false;
    return realTime.runUntil([&] { return screen.modalViewController() == nullptr; }, 30);
  }
  // How many requests noted since `from` went to `path` with `mark` in their address (or, with `has` false,
  // without it).
  int asked(std::size_t from, const std::string& path, const std::string& mark, bool has) const {
    int count = 0;
    for (std::size_t i = from; i < urls_.size(); ++i)
      count += urls_[i].find(path) != std::string::npos && (urls_[i].find(mark) != std::string::npos) == has;
    return count;
  }
  // Whether a row of the list, scrolled to its top, shows a status whose text holds `text`.
  static bool rowShows(TableView& table, const std::string& text) {
    table.scrollToRow(IndexPath::forRow(0, 0), TableView::ScrollPosition::Top, false);
    platform::ui::TestDriver::layoutAndDisplayWindows();
    for (const auto& cell : table.visibleCells()) {
      auto row = std::dynamic_pointer_cast<TimeZoneCell>(cell);
      if (row && !row->isHidden() && row->status() && row->status()->tweetText().text().find(text) != std::string::npos)
        return true;
    }
    return false;
  }

  std::string ownText_;
  std::uint64_t ownID_ = 0;
  std::vector<std::string> urls_;
  std::unique_ptr<TestResponder::Scope> noting_;
};

TEST_F(ComposerRefreshWiringTest, EveryTimelineComposerRefreshesItsScreenAfterAPost) {
  launchAsDemo();
  ASSERT_NO_FATAL_FAILURE(postTheOwnStatus());
  platform::ui::ControllerTestDriver::rotate(platform::ui::Device::LandscapeLeft);
  auto home = tabScreen<HomeTabScreen>();
  ASSERT_NE(home, nullptr);
  home->getTimeline();
  ASSERT_TRUE(realTime.runUntil([&] { return !home->twitterClient; }, 30));
  settleNotices();

  struct Screen {
    const char* label;
    std::function<std::shared_ptr<TimeLineView>()> open;
    const char* path;  // its pages' path
    const char* mark;  // in the address of its first page (`has`), or of its later pages only
    bool has;
    bool showsReplies;      // the account's own replies come in its list
  };
  auto loaded = [&](std::shared_ptr<TimeLineView> screen) -> std::shared_ptr<TimeLineView> {
    if (!screen || !realTime.runUntil([&] { return !screen->twitterClient && !screen->shownList().empty(); }, 30))
      return nullptr;
    settleNotices();
    return screen;
  };
  const Screen screens[] = {
      {"home", [&] { return loaded(selectTab<HomeTabScreen>()); }, "/home_timeline.json", "max_id=", false, true},
      {"mentions", [&] { return loaded(selectTab<MentionsTabScreen>()); }, "/mentions.json", "max_id=", false, false},
      {"favourites", [&] { return loaded(selectTab<FavoritesTabScreen>()); }, "/favorites.json", "page=1", true,
       false},
  };
  int sent = 0;
  for (const Screen& s : screens) {
    auto screen = s.open();
    ASSERT_NE(screen, nullptr) << s.label;
    for (ComposerOrigin origin : {ComposerOrigin::RowSheet, ComposerOrigin::PaneSheet}) {
      for (ComposerKind kind : {ComposerKind::Reply, ComposerKind::ReplyAll, ComposerKind::DirectMessage, ComposerKind::Quote}) {
        SCOPED_TRACE(std::string(s.label) + ", " + composerOriginName(origin) + ", " + composerKindName(kind));
        const int row = ownRow(*screen);
        ASSERT_GE(row, 0) << "the own status is not in the list";
        auto composer = openComposer(*screen, *screen->tableView, row, origin, kind);
        ASSERT_NE(composer, nullptr) << "no composer opened";
        const std::string text = "sent " + std::to_string(++sent);
        const std::size_t before = urls_.size();
        ASSERT_TRUE(send(*screen, *composer, text)) << "the post did not go";
        ASSERT_TRUE(realTime.runUntil([&] { return !screen->twitterClient; }, 30));
        settleNotices();
        EXPECT_EQ(asked(before, s.path, s.mark, s.has), 1) << "the screen did not ask for its first page once";
        if (s.showsReplies && kind != ComposerKind::DirectMessage) {
          EXPECT_TRUE(rowShows(*screen->tableView, text)) << "the post is not in the list's rows";
        }
      }
    }
  }
}

// The search screen opens its composers with no delegate: a post from them refreshes no screen.
TEST_F(ComposerRefreshWiringTest, TheSearchScreensComposersRefreshNothing) {
  launchAsDemo();
  ASSERT_NO_FATAL_FAILURE(postTheOwnStatus());
  platform::ui::ControllerTestDriver::rotate(platform::ui::Device::LandscapeLeft);
  auto search = selectTab<SearchTabScreen>();
  ASSERT_NE(search, nullptr);
  if (!platform::ui::Popover::visiblePopovers().empty())
    platform::ui::ControllerTestDriver::dismissPopoverByTappingOutside();
  auto& bar = *search->searchBar;
  ASSERT_TRUE(bar.becomeFirstResponder());
  ASSERT_TRUE(platform::ui::TestDriver::type(bar, "lunch at noon"));
  bar.tapSearchButton();
  ASSERT_TRUE(realTime.runUntil([&] { return !search->twitterClient; }, 30));
  settleNotices();
  int row = -1;
  for (std::size_t i = 0; i < search->searchResults.size(); ++i)
    if (search->searchResults[i]->ID() == ownID_) row = static_cast<int>(i);
  ASSERT_GE(row, 0) << "the search did not find the own status";

  int sent = 0;
  for (ComposerOrigin origin : {ComposerOrigin::RowSheet, ComposerOrigin::PaneSheet}) {
    for (ComposerKind kind : {ComposerKind::Reply, ComposerKind::ReplyAll, ComposerKind::DirectMessage, ComposerKind::Quote}) {
      SCOPED_TRACE(std::string(composerOriginName(origin)) + ", " + composerKindName(kind));
      auto composer = openComposer(*search, *search->tableView, row, origin, kind);
      ASSERT_NE(composer, nullptr) << "no composer opened";
      const std::size_t before = urls_.size();
      ASSERT_TRUE(send(*search, *composer, "from search " + std::to_string(++sent))) << "the post did not go";
      settleNotices();
      for (const char* page : {"/search.json", "/home_timeline.json", "/mentions.json", "/favorites.json"})
        EXPECT_EQ(asked(before, page, "", true), 0) << page;
    }
  }
}

}  // namespace
}  // namespace veltrin::testing
