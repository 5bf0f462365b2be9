// The child that counts the web engine's processes of the program on a real window, its web pages set up as
// the program sets them up (a page prepared once the window is idle): after the launch, with a status shown
// in Home's pane, after each tab was clicked, with a status's detail page open and with the browser open from
// a link clicked in a status, then halfway through a person's day and at its end, the browser closed. The
// day, by clicks and keys on the window: a second account switched to and back, a photo link opened in the
// viewer and closed, a search with its first result in the pane, a list's tweets and a profile's tweets;
// then a message conversation, a reply sent, turns and window resizes, the sign-in sheet, a draft with a
// photo and the own profile; the browser opened and closed between them until ten. At each weighing it tells
// how many web processes and network processes it started, and the memory of itself and of each of them;
// and the first browser's time from the click on its link to its page loaded. It says what it is doing as it
// goes, what it still waits for while a wait runs long, and what a wait that gave up waited for and saw.
//
// VELTRIN_WEIGH_QUIET_SECONDS asks each weighing to wait that long at most for other copies of the program and
// of the web engine to end (their mapping of the same libraries makes PSS read low); every memory line says
// which others it was weighed beside.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Classes/detail/ConversationViewController.h"
#include "Classes/detail/MessagesViewController.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/lists/ListsView.h"
#include "Classes/lists/MyLists.h"
#include "Classes/profiles/FriendTweetsViewController.h"
#include "Classes/profiles/ProfileLarge.h"
#include "Classes/search/SearchView.h"
#include "Classes/services/MiddleImagePreviewer.h"
#include "Classes/services/WebViewController.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/TwitterLoginPopup.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "BrowserLinks.h"
#include "ComposePictures.h"
#include "TabBarByHand.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/DesktopPickers.h"
#include "platform/display/WebModule.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WebView.h"
#include "support/ProcessTree.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::IndexPath;
using platform::ui::TestDriver;
using testing::ProcessTree;

// Far above a page's load on an idle machine (a cold engine on a loaded one takes seconds), and below the
// parent's limit on a silent child.
constexpr double kPageSeconds = 50;
constexpr int kBrowsersADay = 10;
constexpr double kSettleSeconds = 60;

// What the walk is doing, for the word the child gives its parent while a wait runs long.
class Doing {
 public:
  void set(const std::string& what) {
    std::lock_guard<std::mutex> lock(mutex_);
    what_ = what;
  }
  std::string get() {
    std::lock_guard<std::mutex> lock(mutex_);
    return what_;
  }

 private:
  std::mutex mutex_;
  std::string what_ = "starting";
};

class WebProcessWalk : public WindowScript {
 public:
  WebProcessWalk(ScenarioChild& child, WindowDriver& hands, std::shared_ptr<bool> pagesReady, std::shared_ptr<Doing> doing)
      : WindowScript(child, hands, Failures::WithOutline), pagesReady_(std::move(pagesReady)), doing_(std::move(doing)) {}

  int run() {
    if (!hands_.findWindow()) return fail("the window did not show");
    child_.report("window");
    // With Home's pane up from the start, its page is the launch's only one and nothing more is prepared;
    // without, the page prepared while the window is idle is, and the pane's status takes it over.
    if (hands_.waitFor([&] { return *pagesReady_; }, kPageSeconds)) tell("launch");
    else child_.report("launch: no page prepared");
    // The first row's status in Home's pane.
    step("the first row's status in the pane");
    hands_.onMain([&] {
      if (home().isViewLoaded() && home().tableView->numberOfRowsInSection(0) > 0)
        TestDriver::selectRow(*home().tableView, IndexPath::forRow(0, 0));
    });
    if (!hands_.waitFor([&] { return panePageShown(); }, kPageSeconds)) return fail("the pane showed no page");
    tell("pane");

    int tabs = 0;
    hands_.onMain([&] { tabs = int(child_.delegate().tabBarController()->viewControllers().size()); });
    step("every tab");
    for (int tab = 1; tab < tabs; ++tab)
      if (!selectTabByHand(child_, hands_, tab)) return fail("tab " + std::to_string(tab) + " was not selected");
    if (!selectTabByHand(child_, hands_, 0)) return fail("Home was not selected again");
    tell("tabs");

    step("a status's detail page");
    std::shared_ptr<TweetViewController> detail;
    hands_.onMain([&] {
      auto& list = child_.delegate().statuses();
      for (const auto& status : list)
        if (status->isFave() != -1) {
          detail = TweetViewController::initWithStatus(status);
          break;
        }
      if (!detail) return;
      auto navigation = std::make_shared<platform::ui::NavigationController>(detail);
      navigation->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
      child_.delegate().tabBarController()->presentModalViewController(navigation, false);
    });
    if (!detail) return fail("no status for a detail page");
    if (!hands_.waitFor([&] { return loaded(detail->isViewLoaded() ? detail->webView().get() : nullptr); }, kPageSeconds))
      return fail("the detail page did not load");
    tell("detail");
    hands_.onMain([&] { child_.delegate().tabBarController()->dismissModalViewControllerAnimated(false); });
    if (!hands_.waitFor([&] { return !child_.delegate().tabBarController()->modalViewController(); }, 30))
      return fail("the detail page did not close");

    step("opening the first browser");
    if (std::string why = openBrowser(); !why.empty()) return fail(why);
    step("waiting for the first browser's page to load");
    if (!hands_.waitFor([&] { auto* shown = browser(); return shown && loaded(shown->webView.get()); }, kPageSeconds))
      return fail("the browser's page did not load: " + browserSeen());
    child_.report("first browser: " + std::to_string(long(std::chrono::duration<double, std::milli>(
                                                       std::chrono::steady_clock::now() - linkClickedAt_).count())) + " ms");
    tell("browser");
    if (int failed = day()) return failed;
    tell("day");
    return 0;
  }

 private:
  bool loaded(platform::ui::WebView* web) {
    return web && web->engine() && web->request() && !web->isLoading() && platform::display::WebModule::widgetOf(web->engine());
  }

  // What the browser showed when its page never loaded.
  std::string browserSeen() {
    std::string seen;
    hands_.onMain([&] {
      auto* shown = browser();
      platform::ui::WebView* web = shown ? shown->webView.get() : nullptr;
      if (!web) {
        seen = shown ? "the browser has no web view" : "no browser shown";
        return;
      }
      seen = std::string("engine ") + (web->engine() ? "made" : "none") + ", request " +
             (web->request() ? web->request()->url().absoluteString() : std::string("none")) + ", " +
             (web->isLoading() ? "still loading" : "not loading") + ", widget " +
             (web->engine() && platform::display::WebModule::widgetOf(web->engine()) ? "made" : "none");
    });
    return seen;
  }

  bool panePageShown() { return home().isViewLoaded() && home().tweetContent && loaded(home().tweetContent.get()); }

  WebViewController* browser() {
    for (auto screen = child_.delegate().tabBarController()->modalViewController(); screen; screen = screen->modalViewController())
      if (auto* found = dynamic_cast<WebViewController*>(screen.get())) return found;
    return nullptr;
  }

  // The link at the start of a status clicked as a person does, until the browser shows; why not, if not.
  std::string openBrowser() {
    const char* standIn = std::getenv("VELTRIN_SERVICE_HOST");
    const std::string address = "http://" + std::string(standIn ? standIn : "") + "/pages/1";
    int row = -1;
    hands_.onMain([&] {
      row = homeRowStartingWith(home(), address);
      if (row >= 0) home().tableView->scrollToRow(IndexPath::forRow(row, 0), platform::ui::TableView::ScrollPosition::Middle, false);
    });
    if (row < 0) return "no status starts with " + address;
    if (!hands_.waitFor([&] { return linkInHomeRow(home(), row).x >= 0; }, 30)) return "the link's row was not drawn";
    linkClickedAt_ = std::chrono::steady_clock::now();
    if (!hands_.clickUntil([&] { return linkInHomeRow(home(), row); }, [&] { return browser() != nullptr; }))
      return "the link opened no browser";
    return "";
  }

  // The rest of a person's day after the walk's first browser, in two halves with the browser opened and
  // closed between the stretches until ten; each half weighed with the browser closed. What it closes
  // ends its pages.
  int day() {
    if (!hands_.focusWindow()) return fail("the window did not take the keyboard");
    if (int failed = closeBrowser()) return failed;
    using Stretch = std::pair<const char*, int (WebProcessWalk::*)()>;
    const std::vector<Stretch> firstHalf = {
        {"a second account switched to and back", &WebProcessWalk::switchAccounts},
        {"a photo in the viewer", &WebProcessWalk::viewPhoto},
        {"a search with a result in the pane", &WebProcessWalk::search},
        {"a list's tweets", &WebProcessWalk::listTweets},
        {"a profile's tweets", &WebProcessWalk::profileTweets},
    };
    const std::vector<Stretch> secondHalf = {
        {"a message conversation", &WebProcessWalk::conversation},
        {"a reply sent", &WebProcessWalk::reply},
        {"turns and resizes", &WebProcessWalk::turnsAndResizes},
        {"the sign-in sheet", &WebProcessWalk::signInSheet},
        {"a draft with a photo", &WebProcessWalk::draftWithPhoto},
        {"the own profile", &WebProcessWalk::ownProfile},
    };
    for (const auto& [half, browsers, weighedAfter] : {std::tuple{&firstHalf, kBrowsersADay / 2, true},
                                                       std::tuple{&secondHalf, kBrowsersADay, false}}) {
      for (const auto& [what, stretch] : *half) {
        step(what);
        if (int failed = (this->*stretch)()) return failed;
        if (!selectTabByHand(child_, hands_, 0)) return fail("Home was not selected again after " + std::string(what));
        if (browsersOpened_ < browsers)
          if (int failed = browserOnceMore()) return failed;
      }
      while (browsersOpened_ < browsers)
        if (int failed = browserOnceMore()) return failed;
      if (weighedAfter) tell("halfway");
    }
    child_.report("day done, " + std::to_string(browsersOpened_) + " browsers");
    return 0;
  }

  int closeBrowser() {
    step("closing browser " + std::to_string(browsersOpened_) + " of " + std::to_string(kBrowsersADay));
    if (!hands_.clickUntil([&] { return barItem(browserDone()); }, [&] { return browser() == nullptr; }))
      return fail("the browser did not close");
    return 0;
  }

  int browserOnceMore() {
    ++browsersOpened_;
    step("opening browser " + std::to_string(browsersOpened_) + " of " + std::to_string(kBrowsersADay));
    if (std::string why = openBrowser(); !why.empty()) return fail(why);
    step("waiting for browser " + std::to_string(browsersOpened_) + "'s page to load");
    if (!hands_.waitFor([&] { auto* shown = browser(); return shown && loaded(shown->webView.get()); }, kPageSeconds))
      return fail("the browser's page did not load: " + browserSeen());
    return closeBrowser();
  }

  // A wait on the main thread that, when it gives up, says what it waited for and what it last saw.
  bool waitSeeing(const std::string& what, const std::function<bool()>& done, const std::function<std::string()>& seen,
                  double seconds = kPageSeconds) {
    if (hands_.waitFor(done, seconds)) return true;
    std::string last;
    hands_.onMain([&] { last = seen(); });
    lastSeen_ = "waited " + std::to_string(int(seconds)) + " s for " + what + "; last seen: " + last;
    return false;
  }
  int failSeen(const std::string& why) { return fail(why + " (" + lastSeen_ + ")"); }

  // Main thread: the point of a table's row on the screen.
  static platform::ui::Point rowPoint(platform::ui::TableView& table, int row) {
    return middle(WindowDriver::onScreen(table, table.rectForRow(IndexPath::forRow(row, 0))));
  }

  // The accounts button and the other account's row, twice: to the second account and back.
  int switchAccounts() {
    auto& shell = child_.delegate();
    std::string first;
    hands_.onMain([&] { first = shell.activeUsername().value_or(""); });
    for (int leg = 0; leg < 2; ++leg) {
      std::string to;
      int row = -1;
      hands_.onMain([&] {
        auto& all = shell.accountsInfo();
        for (std::size_t i = 0; i < all.size(); ++i)
          if (all[i]->username().text() != shell.activeUsername().value_or("")) {
            to = all[i]->username().text();
            row = int(i);
          }
      });
      if (row < 0) return fail("only one account is signed in");
      std::shared_ptr<AccountsViewController> accounts;
      auto shown = [&] {
        accounts = std::dynamic_pointer_cast<AccountsViewController>(home().modalViewController());
        return accounts && accounts->isViewLoaded() && accounts->tableView()->window() &&
               accounts->tableView()->numberOfRowsInSection(0) > row;
      };
      if (!hands_.clickUntil([&] { return barItem(home().accountsButton); }, shown)) return fail("the accounts button opened nothing");
      auto switched = [&] {
        return !home().modalViewController() && shell.activeUsername() == to && !shell.accountSwitchLoading() &&
               !home().twitterClient && home().tableView->numberOfRowsInSection(0) > 0;
      };
      if (!hands_.clickUntil([&] { return rowPoint(*accounts->tableView(), row); }, switched))
        return fail("the switch to " + to + " did not end: active " + shell.activeUsername().value_or("none"));
      hands_.onMain([&] { accounts.reset(); });  // screens go on the main thread
      child_.report("switched to " + std::string(leg == 0 ? "the second account " : "the first again ") + to);
    }
    std::string now;
    hands_.onMain([&] { now = shell.activeUsername().value_or(""); });
    if (now != first) return fail("the day did not come back to " + first + " but to " + now);
    return 0;
  }

  // The photo link of a status clicked as a person does; Esc closes the viewer once its photo is up.
  int viewPhoto() {
    const std::string address = photoLink();
    int row = -1;
    hands_.onMain([&] {
      row = homeRowStartingWith(home(), address);
      if (row >= 0) home().tableView->scrollToRow(IndexPath::forRow(row, 0), platform::ui::TableView::ScrollPosition::Middle, false);
    });
    if (row < 0) return fail("no status starts with " + address);
    auto viewer = [&]() -> MiddleImagePreviewer* {
      auto sheet = std::dynamic_pointer_cast<platform::ui::NavigationController>(child_.delegate().tabBarController()->modalViewController());
      return sheet ? dynamic_cast<MiddleImagePreviewer*>(sheet->topViewController().get()) : nullptr;
    };
    if (!hands_.clickUntil([&] { return linkInHomeRow(home(), row); }, [&] { return viewer() != nullptr; }))
      return fail("the photo link opened no viewer");
    if (!waitSeeing("the viewer's photo", [&] { auto* shown = viewer(); return shown && shown->hasLoaded(); },
                    [&] { return std::string(viewer() ? "the viewer still loading" : "no viewer"); }))
      return failSeen("the viewer showed no photo");
    child_.report("photo shown");
    hands_.keys({"Escape"});
    if (!waitSeeing("the viewer to close", [&] { return !child_.delegate().tabBarController()->modalViewController(); },
                    [&] { return std::string(viewer() ? "the viewer open" : "another screen on top"); }, 30))
      return failSeen("Esc did not close the viewer");
    return 0;
  }

  // The Search tab's field clicked, a word typed and Return; the first result shows in the pane by itself.
  int search() {
    if (!selectTabByHand(child_, hands_, 3)) return fail("the search tab was not selected");
    auto* screen = dynamic_cast<SearchView*>(child_.delegate().tabScreen(3));
    if (!screen) return fail("no search screen");
    if (!hands_.waitFor([&] { return screen->isViewLoaded() && screen->searchBar && screen->searchBar->window(); }, 30))
      return fail("the search tab shows no field");
    auto field = [&] {
      auto& bar = *screen->searchBar;
      return middle(WindowDriver::onScreen(bar, platform::display::ChromeLayout::searchBar(bar).field));
    };
    if (!hands_.clickUntil(field, [&] { return screen->searchBar->isFirstResponder(); }))
      return fail("the search field did not take the keyboard");
    const std::string word = "the";
    hands_.type(word);
    hands_.keys({"Return"});
    auto shown = [&] {
      return screen->searchTerm == word && !screen->twitterClient && !screen->searchResults.empty() &&
             screen->activeResult == screen->searchResults.front() && loaded(screen->tweetContent.get());
    };
    if (!waitSeeing("the first result in the pane", shown, [&] {
          return "term '" + screen->searchTerm.value_or("") + "', " + (screen->twitterClient ? "still searching" : "not searching") + ", " +
                 std::to_string(screen->searchResults.size()) + " results, " +
                 (screen->activeResult ? "a result chosen" : "none chosen") + ", pane " +
                 (loaded(screen->tweetContent.get()) ? "loaded" : "not loaded");
        }))
      return failSeen("the search showed no result in the pane");
    child_.report("search result shown");
    hands_.keys({"Escape"});
    return 0;
  }

  // The Lists tab's picker, its first list, and that list's first status in the pane.
  int listTweets() {
    if (!selectTabByHand(child_, hands_, 4)) return fail("the lists tab was not selected");
    auto* lists = dynamic_cast<ListsView*>(child_.delegate().tabScreen(4));
    if (!lists) return fail("no lists screen");
    std::shared_ptr<MyLists> picker;
    auto pickerShown = [&] {
      picker = inPopover<MyLists>();
      return picker && picker->isViewLoaded() && !picker->twitterClient && picker->tableView->numberOfRowsInSection(0) > 0;
    };
    // The picker opens by itself while no list is shown; else its button opens it.
    if (!hands_.waitFor(pickerShown, 5) &&
        !hands_.clickUntil([&] { return lists->b1 ? middle(WindowDriver::onScreen(*lists->b1)) : platform::ui::Point{-1, -1}; },
                           pickerShown))
      return fail("the lists picker showed no list");
    auto listShown = [&] {
      return lists->theListItem && platform::ui::Popover::visiblePopovers().empty() && lists->tableView &&
             lists->tableView->numberOfRowsInSection(0) > 1;
    };
    if (!hands_.clickUntil([&] { return rowPoint(*picker->tableView, 0); }, listShown))
      return fail("the first list showed no statuses");
    hands_.onMain([&] { picker.reset(); });  // screens go on the main thread
    auto statusShown = [&] { return lists->activeStatus && loaded(lists->tweetContent.get()); };
    if (!hands_.clickUntil([&] { return rowPoint(*lists->tableView, 0); }, statusShown))
      return fail("the list's first status did not show in the pane");
    child_.report("list status shown");
    return 0;
  }

  // The author's profile from Home's pane, its Tweets, back, and Close.
  int profileTweets() {
    if (!selectTabByHand(child_, hands_, 0)) return fail("Home was not selected");
    // A status of another's in the pane: the first row not the person's own.
    int row = -1;
    hands_.onMain([&] {
      auto& list = home().shownList();
      for (int i = 0; i < int(list.size()) && row < 0; ++i)
        if (list[std::size_t(i)]->screenname().text() != child_.delegate().activeUsername().value_or("")) row = i;
      if (row >= 0) home().tableView->scrollToRow(IndexPath::forRow(row, 0), platform::ui::TableView::ScrollPosition::Middle, false);
    });
    if (row < 0) return fail("no status of another's in Home");
    auto chosen = [&] { return home().activeStatus && home().activeStatus == home().shownList()[std::size_t(row)] && panePageShown(); };
    // Between the avatar and the name, clear of links.
    if (!hands_.clickUntil([&] { auto cell = WindowDriver::onScreen(*home().tableView, home().tableView->rectForRow(IndexPath::forRow(row, 0)));
                                 return platform::ui::Point{cell.minX() + 96, cell.minY() + 30}; }, chosen))
      return fail("the row's status did not show in the pane");
    std::shared_ptr<platform::ui::NavigationController> sheet;
    auto profile = [&]() -> ProfileLarge* {
      sheet = std::dynamic_pointer_cast<platform::ui::NavigationController>(home().modalViewController());
      return sheet && !sheet->viewControllers().empty() ? dynamic_cast<ProfileLarge*>(sheet->viewControllers().front().get()) : nullptr;
    };
    if (!hands_.clickUntil([&] { return middle(WindowDriver::onScreen(*home().profileButton)); },
                           [&] { return profile() && profile()->isViewLoaded() && profile()->tweets->window(); }))
      return fail("the pane's avatar opened no profile");
    auto tweetsShown = [&] {
      auto* list = profile() ? dynamic_cast<FriendTweetsViewController*>(sheet->topViewController().get()) : nullptr;
      return list && list->isViewLoaded() && !list->statuses().empty();
    };
    if (!hands_.clickUntil([&] { return middle(WindowDriver::onScreen(*profile()->tweets)); }, tweetsShown,
                           [&] { return !profile()->isBusy(); }))
      return fail("the profile's Tweets showed none");
    child_.report("profile tweets shown");
    if (!hands_.clickUntil([&] { return backButton(sheet.get()); }, [&] { return profile() && sheet->topViewController().get() == profile(); }))
      return fail("the profile's back button left its Tweets up");
    if (!hands_.clickUntil([] { return titled("Close"); }, [&] { return home().modalViewController() == nullptr; }))
      return fail("the profile did not close");
    hands_.onMain([&] { sheet.reset(); });  // screens go on the main thread
    return 0;
  }

  // The Messages tab's first conversation, and its Close.
  int conversation() {
    if (!selectTabByHand(child_, hands_, 2)) return fail("the messages tab was not selected");
    auto* messages = dynamic_cast<MessagesViewController*>(child_.delegate().tabScreen(2));
    if (!messages) return fail("no messages screen");
    if (!hands_.waitFor([&] { return messages->tableView()->numberOfRowsInSection(0) > 0; }, kPageSeconds))
      return fail("the messages list stayed empty");
    if (!hands_.clickUntil([&] { return rowPoint(*messages->tableView(), 0); },
                           [&] { return std::dynamic_pointer_cast<ConversationViewController>(topScreen()) != nullptr; }))
      return fail("the first conversation did not open");
    child_.report("conversation shown");
    if (!hands_.clickUntil([] { return titled("Close"); },
                           [&] { return !std::dynamic_pointer_cast<ConversationViewController>(topScreen()); }))
      return fail("the conversation's Close left it open");
    return 0;
  }

  // The pane's reply button (and "Reply" when its sheet asks which), a few words typed, Send.
  int reply() {
    std::shared_ptr<ComposeView> composer;
    auto composing = [&] {
      composer = std::dynamic_pointer_cast<ComposeView>(home().modalViewController());
      return composer && composer->isViewLoaded() && composer->view()->window();
    };
    auto asked = [] { return !platform::ui::ActionSheet::visibleSheets().empty(); };
    // The reply button of the side strip beside the pane, which shows a status since the day's first rows.
    auto replyButton = [&] {
      auto strip = home().topView->viewWithTag(TimeLineView::kSideStripTag);
      auto button = strip ? strip->viewWithTag(1) : nullptr;
      return button && button->window() && home().activeStatus ? middle(WindowDriver::onScreen(*button)) : platform::ui::Point{-1, -1};
    };
    if (!hands_.clickUntil(replyButton, [&] { return composing() || asked(); })) return fail("Reply opened nothing");
    if (!composing() && !hands_.clickUntil([] { return titled("Reply"); }, composing)) return fail("the reply sheet's Reply opened nothing");
    std::string before;
    hands_.onMain([&] { before = composer->TweetText()->text(); });
    if (!hands_.clickUntil([&] { return middle(WindowDriver::onScreen(*composer->TweetText())); },
                           [&] { return composer->TweetText()->isFirstResponder(); }))
      return fail("the reply's text did not take the keyboard");
    const std::string words = "a reply of the day";
    hands_.type(words);
    if (!waitSeeing("the typed reply", [&] { return composer->TweetText()->text().size() >= before.size() + words.size(); },
                    [&] { return "'" + composer->TweetText()->text() + "'"; }, 30))
      return failSeen("the typed words did not reach the reply");
    if (!hands_.clickUntil([&] { return barItem(composer->sendButton()); }, [&] { return home().modalViewController() == nullptr; }))
      return fail("Send did not send the reply");
    hands_.onMain([&] { composer.reset(); });  // screens go on the main thread
    child_.report("reply sent");
    return 0;
  }

  // Ctrl+R turns the device and back; the window's edge dragged to upright and back turns it too.
  int turnsAndResizes() {
    auto orientation = [] { return platform::ui::Device::current().orientation(); };
    for (int turn = 0; turn < 2; ++turn) {
      int before = 0;
      hands_.onMain([&] { before = orientation(); });
      hands_.keys({"ctrl+r"});
      if (!waitSeeing("the device to turn", [&] { return orientation() != before; },
                      [&] { return "orientation " + std::to_string(orientation()); }, 30))
        return failSeen("Ctrl+R did not turn the device");
    }
    for (auto [width, height] : {std::pair{700, 1000}, std::pair{1000, 700}}) {
      const int wanted = width < height ? 1 : 3;
      // A size the window was still settling from the turns may land after the drag: a person drags the
      // edge again (the same size, so a drag that did take is not undone).
      bool turned = false;
      for (int drag = 0; drag < 3 && !turned; ++drag) {
        hands_.resize(width, height);
        turned = waitSeeing("the device to lie " + std::string(wanted == 1 ? "upright" : "on its side"),
                            [&] { return orientation() == wanted; }, [&] {
                              return "orientation " + std::to_string(orientation()) + ", window " +
                                     xdotool({"getwindowgeometry", hands_.windowId()}, 10);
                            }, 15);
      }
      if (!turned) return failSeen("resizing to " + std::to_string(width) + "x" + std::to_string(height) + " did not turn the device");
    }
    child_.report("turned and resized");
    return 0;
  }

  int signInSheet() {
    std::shared_ptr<AccountsViewController> accounts;
    auto accountsShown = [&] { return (accounts = std::dynamic_pointer_cast<AccountsViewController>(home().modalViewController())) != nullptr; };
    if (!hands_.clickUntil([&] { return barItem(home().accountsButton); }, accountsShown)) return fail("the accounts button opened nothing");
    if (!hands_.clickUntil([&] { return barItem(accounts->addButton()); }, [&] { return accounts->loginPopup() != nullptr; }))
      return fail("Add opened no sign-in sheet");
    std::shared_ptr<TwitterLoginPopup> sheet;
    hands_.onMain([&] { sheet = accounts->loginPopup(); });
    if (!hands_.waitFor([&] { return sheet->isViewLoaded() && loaded(sheet->webView().get()); }, kPageSeconds))
      return fail("the sign-in page did not load");
    if (!hands_.clickUntil([&] { return barItem(sheet->navigationItem()->leftBarButtonItem()); },
                           [&] { return accounts->loginPopup() == nullptr && !accounts->modalViewController(); }))
      return fail("the sign-in sheet did not close");
    hands_.onMain([&] { sheet.reset(); });  // screens go on the main thread
    if (!hands_.clickUntil([] { return titled("Done"); }, [&] { return !home().modalViewController(); }))
      return fail("the accounts screen did not close");
    hands_.onMain([&] { accounts.reset(); });  // screens go on the main thread
    child_.report("sign-in sheet closed");
    return 0;
  }

  // The composer with a photo picked, saved as a draft from its close sheet.
  int draftWithPhoto() {
    std::shared_ptr<ComposeView> composer;
    auto composing = [&] { return (composer = std::dynamic_pointer_cast<ComposeView>(home().modalViewController())) != nullptr; };
    if (!hands_.clickUntil([&] { return barItem(home().newTweetButton); }, composing)) return fail("the new tweet button opened nothing");
    const std::string photo = platform::foundation::Paths::temporaryDirectory() + "/day-photo.jpg";
    if (!writeJPEG(makePicture(1200, 900, 7), photo)) return fail("no photo to pick");
    bool picked = false;
    hands_.onMain([&] {
      platform::display::DesktopPickers::install();
      platform::display::DesktopPickers::setChooser(
          [&picked, photo](platform::display::DesktopPickers::Kind, std::function<void(std::optional<std::string>)> done) {
            done(photo);
            picked = true;
          });
      composer->showImageOptions();
    });
    bool attached = hands_.waitFor([&] { return picked; }, 60);
    hands_.onMain([] {
      platform::display::DesktopPickers::setChooser({});
      platform::ui::ControllerTestDriver::dismissPopoverByTappingOutside();
    });
    if (!attached) return fail("the composer took no photo");
    if (!hands_.clickUntil([&] { return barItem(composer->closeButton()); },
                           [] { return !platform::ui::ActionSheet::visibleSheets().empty(); }))
      return fail("the composer's close showed no sheet");
    if (!hands_.clickUntil([] { return titled("Save as Draft"); }, [&] { return home().modalViewController() == nullptr; }))
      return fail("the composer did not close");
    hands_.onMain([&] { composer.reset(); });  // screens go on the main thread
    child_.report("draft saved");
    return 0;
  }

  int ownProfile() {
    if (!hands_.clickUntil([&] { return barItem(home().myprofileButton); }, [&] { return home().modalViewController() != nullptr; }))
      return fail("the profile button opened nothing");
    if (!hands_.clickUntil([] { return titled("Close"); }, [&] { return home().modalViewController() == nullptr; }))
      return fail("the profile did not close");
    child_.report("profile closed");
    return 0;
  }

  std::shared_ptr<platform::ui::BarButtonItem> browserDone() {
    auto* shown = browser();
    return shown && shown->toolbar && !shown->toolbar->items().empty() ? shown->toolbar->items()[0] : nullptr;
  }

  // The processes once the engine's have held still for two seconds: the engine starts and ends its
  // processes on its own time. A wait that ends without it says what it saw.
  void tell(const std::string& step) {
    this->step("weighing " + step);
    testing::OtherCopies others;
    if (const char* quiet = std::getenv("VELTRIN_WEIGH_QUIET_SECONDS"); quiet && std::atof(quiet) > 0)
      others = ProcessTree::waitForQuiet({::getpid()}, std::atof(quiet), [&] {
        child_.report("still waiting: " + doing_->get() + ", for " + ProcessTree::othersThan({::getpid()}).names + " to end");
      });
    std::vector<testing::TreeProcess> tree;
    std::string shape;
    auto since = std::chrono::steady_clock::now();
    const bool settled = hands_.waitForWindow([&] {
      tree = ProcessTree::of(::getpid());
      std::string now;
      for (const auto& process : tree)
        if (process.name == ProcessTree::kWebProcess || process.name == ProcessTree::kNetworkProcess)
          now += process.name + " " + std::to_string(process.pid) + ", ";
      if (now != shape) {
        shape = now;
        since = std::chrono::steady_clock::now();
      }
      return std::chrono::steady_clock::now() - since >= std::chrono::seconds(2);
    }, kSettleSeconds);
    if (!settled) child_.report(step + " processes never held still for 2 s in " + std::to_string(int(kSettleSeconds)) + " s; last seen: " + shape);
    child_.report(step + ": web " + std::to_string(ProcessTree::count(tree, ProcessTree::kWebProcess)) + ", network " +
                  std::to_string(ProcessTree::count(tree, ProcessTree::kNetworkProcess)));
    if (others.count == 0) others = ProcessTree::othersThan({::getpid()});
    child_.report(step + " memory: " + ProcessTree::describe(tree) +
                  (others.count ? "; beside " + std::to_string(others.count) + " other copies (" + others.names + ")"
                                : "; no other copy running"));
  }

  // What the walk does next, for the parent and for the word while a wait runs long.
  void step(const std::string& what) {
    doing_->set(what);
    child_.report("walk: " + what);
  }

  std::shared_ptr<bool> pagesReady_;
  std::shared_ptr<Doing> doing_;
  int browsersOpened_ = 1;
  std::string lastSeen_;
  std::chrono::steady_clock::time_point linkClickedAt_;
};

int countWebProcesses(ScenarioChild& child) {
  // Told before the window shows: it prepares its page soon after its first frame.
  auto pagesReady = std::make_shared<bool>(false);
  platform::display::WebModule::reportTo([pagesReady](const std::string& line) {
    if (line == "web pages ready") *pagesReady = true;
  });
  WindowDriver driver(child, WindowDriver::Pages::AsTheProgram);
  // A click that comes to nothing is made again only after a long wait: the parent hears the child is alive.
  auto doing = std::make_shared<Doing>();
  driver.tellWhileWaiting([&child, doing] { child.report("still waiting: " + doing->get()); });
  int status = driver.run([&](WindowDriver& hands) { return WebProcessWalk(child, hands, pagesReady, doing).run(); });
  platform::display::WebModule::reportTo({});
  return status;
}

[[maybe_unused]] const bool webProcessScenariosRegistered = [] {
  ScenarioChild::add("web-processes", countWebProcesses);
  return true;
}();

}  // namespace
}  // namespace veltrin::endtoend
