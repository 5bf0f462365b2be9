// The child that counts the web engine's processes of the program on a real window, its web pages set up as
// the program sets them up (a page prepared once the window is idle): after the launch, with a status shown
// in Home's pane, after each tab was clicked, with a status's detail page open and with the browser open from
// a link clicked in a status, halfway through the rest of a day's use and at its end (the browser opened and
// closed ten times, a sign-in sheet, the composer with a photo, the own profile). At each step it tells how
// many web processes and network processes it started, and the memory of itself and of each of them; and the
// first browser's time from the click on its link to its page loaded. It says what it is doing as it goes,
// and what it still waits for while a wait runs long.
//
// VELTRIN_WEIGH_QUIET_SECONDS asks each weighing to wait that long at most for other copies of the program and
// of the web engine to end (their mapping of the same libraries makes PSS read low); every memory line says
// which others it was weighed beside.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "Classes/detail/TweetViewController.h"
#include "Classes/compose/ComposeView.h"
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
#include "platform/display/DesktopPickers.h"
#include "platform/display/WebModule.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ControllerTestDriver.h"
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
      : WindowScript(child, hands), pagesReady_(std::move(pagesReady)), doing_(std::move(doing)) {}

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

  // The rest of a day's use, after the walk's browser: the browser opened and closed until ten, a sign-in
  // sheet opened and cancelled, the composer with a photo, the own profile. What it closes ends its pages.
  int day() {
    for (int opened = 1;; ++opened) {
      step("closing browser " + std::to_string(opened) + " of " + std::to_string(kBrowsersADay));
      if (!hands_.clickUntil([&] { return barItem(browserDone()); }, [&] { return browser() == nullptr; }))
        return fail("the browser did not close");
      // Halfway through the day, the browser closed.
      if (opened == kBrowsersADay / 2) tell("halfway");
      if (opened == kBrowsersADay) break;
      step("opening browser " + std::to_string(opened + 1) + " of " + std::to_string(kBrowsersADay));
      if (std::string why = openBrowser(); !why.empty()) return fail(why);
      step("waiting for browser " + std::to_string(opened + 1) + "'s page to load");
      if (!hands_.waitFor([&] { auto* shown = browser(); return shown && loaded(shown->webView.get()); }, kPageSeconds))
        return fail("the browser's page did not load: " + browserSeen());
    }
    child_.report("browsers closed");
    step("the sign-in sheet");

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
    step("the composer with a photo");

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
    child_.report("composer closed");
    step("the own profile");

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
      others = ProcessTree::waitForQuiet({::getpid()}, std::atof(quiet), [&] { child_.report("still waiting: " + doing_->get()); });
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
  std::chrono::steady_clock::time_point linkClickedAt_;
};

int countWebProcesses(ScenarioChild& child) {
  // Told before the window shows: it prepares its page soon after its first frame.
  auto pagesReady = std::make_shared<bool>(false);
  platform::display::WebModule::reportTo([pagesReady](const std::string& line) {
    if (line == "web pages ready") *pagesReady = true;
  });
  WindowDriver driver(platform::ui::Application::shared(), WindowDriver::Pages::AsTheProgram);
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
