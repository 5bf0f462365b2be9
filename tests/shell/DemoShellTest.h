#pragma once
// The real program signed in to the stand-in service as its first demo account, with the program's screens:
// for the hand-offs between screens and the shell, worked from the controls a person taps.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/HomeTabScreen.h"
#include "Classes/shell/ScreenMakers.h"
#include "StandInShellTest.h"
#include "platform/display/TouchTranslator.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TestDriver.h"
#include "support/DemoSignIn.h"

namespace veltrin::testing {

class DemoShellTest : public StandInShellTest {
 protected:
  // Signs the first demo account in with its real token and launches with the refresh timer off; the
  // home timeline has loaded and the notices of the work so far have run out when it returns.
  // With `accounts` above 1 the next demo accounts are stored too, after the first.
  void launchAsDemo(std::size_t accounts = 1) {
    for (std::size_t index = 0; index < accounts; ++index) {
      const auto& demo = service.demoAccounts().at(index);
      std::string failure;
      const std::string token = demoAccessToken(realTime, demo, &failure);
      ASSERT_FALSE(token.empty()) << failure;
      DBHandlerUpdate handler;
      handler.setAvatarFetcher([](const std::string&) { return std::nullopt; });
      handler.saveAccount(serviceUser(demo.screenName, std::stoll(demo.userId)), demo.password, 1);
      handler.updateAccountTokenInfo(token, demo.screenName);
      handler.updateOauthStatus(demo.screenName);
    }
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(6, SettingsKeys::refreshMode);
    installScreenMakers(ShellScreens::current());
    AccountScreens::install(ShellScreens::current());
    launch();
    auto home = tabScreen<HomeTabScreen>();
    ASSERT_NE(home, nullptr);
    // With the refresh timer off, the first fetch is the one a refresh would make.
    home->getTimeline();
    ASSERT_TRUE(realTime.runUntil([&] { return !home->twitterClient && !delegate->statuses().empty(); }, 30));
    settleNotices();
  }
  template <typename Screen>
  std::shared_ptr<Screen> tabScreen() {
    for (const auto& screen : tabs().viewControllers())
      if (auto found = std::dynamic_pointer_cast<Screen>(screen)) return found;
    return nullptr;
  }
  // Selects the tab of `Screen` and waits until its first load is done.
  template <typename Screen>
  std::shared_ptr<Screen> selectTab() {
    auto screen = tabScreen<Screen>();
    if (!screen) return nullptr;
    tabs().setSelectedViewController(screen);
    screen->view();
    return screen;
  }
  // The service's answer to a request of the signed-in account from another client, sent by `send`.
  TwitterClient::Result askTheService(const std::function<void(TwitterClient&)>& send) {
    auto holder = std::make_shared<int>(0);
    TwitterClient::Result answer;
    bool done = false;
    auto client = TwitterClient::create(std::weak_ptr<void>(holder), [&](TwitterClient& c, TwitterClient::Result result) {
      EXPECT_FALSE(c.hasError()) << c.errorDetail();
      answer = std::move(result);
      done = true;
    });
    send(*client);
    EXPECT_TRUE(realTime.runUntil([&] { return done; }, 30));
    return answer;
  }
  // A status posted as the signed-in account, from another client.
  void postElsewhere(const std::string& text) {
    askTheService([&](TwitterClient& client) { client.post(text, 0); });
  }
  // A finger's tap on the row, through the display's touch path (a popover left up takes it): in its middle,
  // or (`besideAge`) at its right end beside its age, clear of the links in its text.
  static void touchRow(platform::ui::TableView& table, int row, bool besideAge = false) {
    using platform::ui::IndexPath;
    table.scrollToRow(IndexPath::forRow(row, 0), platform::ui::TableView::ScrollPosition::Middle, false);
    auto cell = table.cellForRow(IndexPath::forRow(row, 0));
    ASSERT_NE(cell, nullptr);
    const auto bounds = cell->bounds();
    const auto point = cell->convertPointToWindow(besideAge ? platform::graphics::Point{bounds.maxX() - 30, 27}
                                                            : platform::graphics::Point{bounds.midX(), bounds.midY()});
    platform::display::TouchTranslator touches;
    touches.press(point, 0, 1);
    touches.release(point, 0);
  }
  // Lets the notices of earlier work run out.
  void settleNotices() {
    realTime.advance(5);
    ASSERT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
  }
  // The row of the first status in `list` that `author` wrote; -1 when none.
  static int rowBy(const TimelineList& list, const std::string& author, bool wrote = true) {
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const auto& s) { return s && (s->screenname().text() == author) == wrote; });
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
  }
  // The label of the panel that shows in `host`; null when none shows there.
  static std::shared_ptr<platform::ui::Label> shownNotice(platform::ui::View& host) {
    auto panel = host.viewWithTag(VeltrinHDAppDelegate::kNoticeTag);
    if (!panel || panel->alpha() < 1) return nullptr;
    for (const auto& view : panel->subviews())
      if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(view)) return label;
    return nullptr;
  }
  // Whether the window as drawn shows the notice over `host`: drawing its panel hidden changes the pixels
  // where the notice's text lies.
  bool noticeDrawnInWindow(platform::ui::View& host) {
    auto& window = *delegate->window();
    auto panel = host.viewWithTag(VeltrinHDAppDelegate::kNoticeTag);
    auto label = shownNotice(host);
    if (!panel || !label || panel->window() != &window) return false;
    return pixelsShownBy(*panel, label->convertRectToView(label->bounds(), nullptr)) > 100;
  }
  // How many pixels of the window within `where` (window points) change when `view` is drawn hidden.
  int pixelsShownBy(platform::ui::View& view, const platform::graphics::Rect& where) {
    auto& window = *delegate->window();
    auto draw = [&] { return platform::display::ViewRenderer().renderToImage(window); };
    platform::ui::TestDriver::layoutAndDisplayWindows();
    const auto shown = draw();
    view.setHidden(true);
    const auto without = draw();
    view.setHidden(false);
    int differing = 0;
    for (int y = std::max(0, static_cast<int>(where.minY())); y < std::min(shown.pixelHeight(), static_cast<int>(where.maxY())); ++y)
      for (int x = std::max(0, static_cast<int>(where.minX())); x < std::min(shown.pixelWidth(), static_cast<int>(where.maxX())); ++x) {
        const auto a = shown.pixel(x, y), b = without.pixel(x, y);
        if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 30) ++differing;
      }
    return differing;
  }
};

}  // namespace veltrin::testing
