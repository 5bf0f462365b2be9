// The children that press keys in every kind of web view (the browser, Home's status pane, a long text in
// that pane, a status's own screen, the sign-in page). The one that copies by hand does so there and in the
// program's own field and text view: the copy and cut keys (kCopyKeys) are pressed through the X server with
// nothing selected and with a selection, each time after another program put a text on the desktop's
// clipboard. What the clipboard then holds is read as another program reads it (xclip), and reported: "kept"
// (the other program's text), "copied" (what was selected), else what it held. The one that turns by hand
// presses Ctrl+R while each page holds the keyboard (its field being edited, where it has one), and the one that
// holds it holds it down there for two seconds.
#include <fcntl.h>
#include <gtk/gtk.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "Classes/detail/TweetViewController.h"
#include "Classes/services/TwitLongerClient.h"
#include "Classes/services/WebViewController.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/store/MyStatus.h"
#include "Classes/timeline/TimeLineView.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/PageKeyLedger.h"
#include "platform/display/WebModule.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Device.h"
#include "support/KeyboardLayouts.h"
#include "support/OthersClipboard.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::WebView;

// The copy and cut keys: by letter, by place under a layout with no Latin letters (the C and X keys of a
// Russian keyboard), and the desktop's Ctrl+Insert and Shift+Delete.
constexpr const char* kCopyKeys[] = {"ctrl+c", "ctrl+x", "ctrl+Cyrillic_es", "ctrl+Cyrillic_che", "ctrl+Insert",
                                     "shift+Delete"};

// What another program put on the clipboard before each key.
using testing::kOthersClipboardText;

std::string clipboard() { return runTool("xclip", {"-selection", "clipboard", "-o"}); }

// Puts `text` on the desktop's clipboard as another program does: xclip takes the clipboard and stays
// behind to serve it until someone else takes it.
bool offerOnClipboard(const std::string& text) {
  std::string path = (std::filesystem::temp_directory_path() / "veltrin-clipboard-XXXXXX").string();
  int file = ::mkstemp(path.data());
  if (file < 0) return false;
  bool written = ::write(file, text.data(), text.size()) == ssize_t(text.size());
  ::close(file);
  pid_t pid = written ? ::fork() : -1;
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    // It stays behind to serve the clipboard: holding the child's report pipe, it would keep the parent
    // waiting for the child's end.
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) ::close(fd);
    ::execlp("xclip", "xclip", "-selection", "clipboard", "-i", path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  ::unlink(path.c_str());
  return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string squeezed(const std::string& text) {
  std::istringstream words(text);
  std::string word, joined;
  while (words >> word) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

class KeysInPagesByHand : public WindowScript {
 public:
  using WindowScript::WindowScript;

  // A Cyrillic key is pressed under the Russian layout alone, the rest under the US one.
  void pressUnderItsLayout(const std::string& key) {
    const bool russian = key.find("Cyrillic_") != std::string::npos;
    if (russian) runTool("setxkbmap", {"ru"});
    hands_.keys({key});
    if (russian) runTool("setxkbmap", {"us"});
  }

  int copy() {
    int failed = inEveryPage([&](const Kind& kind) {
      for (const char* key : kCopyKeys) {
        for (bool selection : {false, true}) {
          std::string outcome;
          if (!copyInPage(kind.field, key, selection, &outcome))
            return fail(std::string(kind.name) + ", " + key + ": " + outcome);
          report(kind.name, key, selection, outcome);
        }
      }
      return 0;
    });
    return failed || ownField() || ownTextView() ? 1 : 0;
  }

  // In each kind of page, the keyboard in the page (in its field, being edited, where it has one), Ctrl+R under
  // the US layout and under the Russian one (the R key, which types a Cyrillic letter there) turns the device
  // once; a field keeps the keyboard and still takes the words typed after the turn with the editing keys:
  // Ctrl+A then the words replace what it held. Reported for each kind and layout: "turned", or what was not so.
  int turn() {
    return countingTurns([&](const Kind& kind) {
      if (!givePageTheKeyboard(kind.field)) return fail(std::string(kind.name) + ": the keyboard did not go to the page");
      const auto& layouts = testing::keyboardLayouts();
      for (const char* layout : {"us", "ru"}) {
        auto found = std::find_if(layouts.begin(), layouts.end(), [&](const auto& each) { return std::string(each.name) == layout; });
        if (found == layouts.end()) return fail(std::string("no keyboard layout ") + layout);
        child_.report(std::string("turn in ") + kind.name + " under " + layout + ": " + turnInPage(kind.field, found->r, layout));
      }
      return 0;
    });
  }

  // In each kind of page, the keyboard in the page, two of the window's keys pressed 20, 50 and 100 ms apart:
  // reported for each pair, gap and kind as "turned T closed C of D", the device's turns and the screens
  // presented over the tabs that closed, of the D there were.
  int quickPairs() {
    return countingTurns([&](const Kind& kind) {
      const std::pair<const char*, const char*> pairs[] = {{"ctrl+r", "ctrl+r"}, {"Escape", "Escape"}, {"ctrl+r", "Escape"}};
      // The page, kept while the keys may close it, for what is asked of it after.
      std::shared_ptr<WebView> kept;
      for (const auto& pair : pairs) {
        const std::string first = pair.first, second = pair.second;
        const int turnsWanted = (first == "ctrl+r") + (second == "ctrl+r");
        for (int gap : {20, 50, 100}) {
          if (!onMain<bool>([&] { return pageShows(); })) {
            closeAll();
            if (!kind.open()) return fail(std::string(kind.name) + " did not show its page again");
          }
          if (!givePageTheKeyboard(kind.field)) return fail(std::string(kind.name) + ": the keyboard did not go to the page");
          hands_.onMain([&] { kept = page_->sharedAs<WebView>(); });  // the page it held goes on the main thread
          const int turnsBefore = onMain<int>([&] { return turns_; }), presentedBefore = onMain<int>([&] { return presentedOverTabs(); });
          const int closesWanted = std::min(2 - turnsWanted, presentedBefore);
          runTool("xdotool", {"key", "--delay", std::to_string(gap), first, second});
          // Done once both acted and the page has answered for every key it was handed and then for a script:
          // the copies it hands back come with those answers.
          hands_.waitFor([&] {
            return turns_ - turnsBefore >= turnsWanted && presentedBefore - presentedOverTabs() >= closesWanted && !keysOwed();
          }, 30);
          hands_.onMain([&] {
            script("0");
            child_.report(first + " " + second + " " + std::to_string(gap) + " ms apart in " + kind.name + ": turned " +
                          std::to_string(turns_ - turnsBefore) + " closed " + std::to_string(presentedBefore - presentedOverTabs()) +
                          " of " + std::to_string(presentedBefore));
          });
        }
      }
      hands_.onMain([&] { kept.reset(); });
      return 0;
    });
  }

  // In each kind of page, the keyboard in the page (in its field, where it has one), Ctrl+R held down for two
  // seconds, the X server repeating the R: reported for each kind as "turned N", the device's turns from the
  // press until the page has answered for every key it was handed and then for a script (the copies its engine
  // hands back come with those answers). A press of Ctrl+R then turns the device back for the next kind.
  int heldTurn() {
    return countingTurns([&](const Kind& kind) {
      if (!givePageTheKeyboard(kind.field)) return fail(std::string(kind.name) + ": the keyboard did not go to the page");
      const int before = onMain<int>([&] { return turns_; });
      runTool("xdotool", {"keydown", "ctrl+r", "sleep", "2", "keyup", "r", "keyup", "ctrl"});
      hands_.waitFor([&] { return turns_ > before && !keysOwed(); }, 30);
      hands_.onMain([&] {
        script("0");
        child_.report(std::string("held in ") + kind.name + ": turned " + std::to_string(turns_ - before));
      });
      const int turned = onMain<int>([&] { return turns_; });
      hands_.keys({"ctrl+r"});
      if (!hands_.waitFor([&] { return turns_ > turned; }, 30)) return fail(std::string(kind.name) + ": Ctrl+R did not turn back");
      return 0;
    });
  }

 private:
  struct Kind {
    const char* name;
    std::function<bool()> open;
    // The field of the page a person uses (its id), or empty for the page's own text.
    std::string field;
  };
  // Opens every kind of page in turn as a person does, the browser showing the page VELTRIN_BROWSER_PAGE names,
  // and runs `step` on it (its status: a failure's ends the run), then closes it; the first failure's status.
  int inEveryPage(const std::function<int(const Kind&)>& step) {
    if (int failed = windowWithHomeRows()) return failed;
    const char* pageAddress = std::getenv("VELTRIN_BROWSER_PAGE");
    if (!pageAddress) return fail("no page for the browser");
    const std::string address = pageAddress;
    const Kind kinds[] = {
        {"the browser", [&] { return presentScreen(ShellScreens::current().makeWebView(address), true); }, ""},
        {"Home's status pane", [&] { return showPane(); }, ""},
        {"a long text in the pane", [&] { return showLongText(); }, ""},
        {"a status's screen", [&] { return presentScreen(ShellScreens::current().makeTweetDetail(newestStatus()), false); },
         ""},
        {"the sign-in page", [&] { return showSignIn(); }, "username_or_email"},
    };
    for (const Kind& kind : kinds) {
      page_ = nullptr;
      if (!kind.open()) return fail(std::string(kind.name) + " did not show its page");
      if (int failed = step(kind)) return failed;
      closeAll();
    }
    return 0;
  }

  // Clicks the page where it takes the keyboard: on its quiet part, or in `field`; done once the page (and the
  // field itself) has it.
  bool givePageTheKeyboard(const std::string& field) {
    auto where = [&] { return field.empty() ? quietPoint() : page_ ? pageElementMiddle(*page_, field) : Point{-1, -1}; };
    auto taken = [&] {
      return keyboardInPage() && (field.empty() || script("document.activeElement ? document.activeElement.id : ''") == field);
    };
    return hands_.clickUntil(where, taken);
  }

  // Main thread: how many screens are presented one over another from the tabs.
  int presentedOverTabs() {
    int count = 0;
    for (auto screen = child_.delegate().tabBarController()->modalViewController(); screen; screen = screen->modalViewController())
      ++count;
    return count;
  }

  // Runs `step` in every kind of page while the device's turns are counted in turns_.
  int countingTurns(const std::function<int(const Kind&)>& step) {
    hands_.onMain([&] {
      turnWatch_ = platform::foundation::NotificationCenter::defaultCenter().addObserver(
          platform::ui::Device::kOrientationDidChangeNotification, nullptr,
          [this](const platform::foundation::Notification&) { ++turns_; });
    });
    const int failed = inEveryPage(step);
    hands_.onMain([&] { platform::foundation::NotificationCenter::defaultCenter().removeObserver(turnWatch_); });
    return failed;
  }

  // Ctrl with the key `r` names pressed under `layout`, while the page holds the keyboard: "turned", or what
  // was not so.
  std::string turnInPage(const std::string& field, const char* r, const char* layout) {
    const int before = onMain<int>([] { return platform::ui::Device::current().orientation(); });
    const int turnsBefore = onMain<int>([&] { return turns_; });
    runTool("setxkbmap", {layout});
    hands_.keys({std::string("ctrl+") + r});
    runTool("setxkbmap", {"us"});
    if (!hands_.waitFor([&] { return platform::ui::Device::current().orientation() != before; }, 30))
      return "the device did not turn";
    // The page's engine hands back the key it did not use once its document took it: by then a second turn
    // from that copy would have come.
    hands_.waitFor([&] { return !keysOwed(); }, 30);
    if (const int turned = onMain<int>([&] { return turns_; }) - turnsBefore; turned != 1)
      return "the device turned " + std::to_string(turned) + " times";
    if (field.empty()) return "turned";
    if (!hands_.waitFor([&] { return keyboardInPage(); }, 10)) return "the keyboard left the page";
    const std::string words = "typed-after-turn-" + std::to_string(++typings_);
    hands_.keys({"ctrl+a"});
    hands_.type(words);
    if (!hands_.waitFor([&] { return script("document.activeElement.value") == words && !keysOwed(); }, 30))
      return "the field holds '" + onMain<std::string>([&] { return script("document.activeElement.value"); }) + "'";
    return "turned";
  }

  void report(const std::string& kind, const std::string& key, bool selection, const std::string& outcome) {
    child_.report("copy in " + kind + " with " + key + (selection ? " and a selection: " : " and nothing selected: ") +
                  outcome);
  }

  // "kept", "copied", else what the clipboard holds, once it shows `expected` or `seconds` pass.
  std::string clipboardNow(const std::string& selected, double seconds) {
    std::string held;
    const std::string wanted = selected.empty() ? kOthersClipboardText : squeezed(selected);
    hands_.waitForWindow([&] { return squeezed(held = clipboard()) == wanted; }, seconds);
    if (held == kOthersClipboardText) return "kept";
    if (!selected.empty() && squeezed(held) == wanted) return "copied";
    return "held '" + held + "'";
  }

  // Main thread, each: the page's engine widget, the key presses the window has handed it (none owed while
  // its document has told it took every one), whether it holds the keyboard, a script's answer, whether it
  // shows text.
  GtkWidget* pageWidget() { return page_ ? platform::display::WebModule::widgetOf(page_->engine()) : nullptr; }
  std::uint64_t keysHanded() {
    auto* ledger = platform::display::PageKeyLedger::of(pageWidget());
    return ledger ? ledger->handed : 0;
  }
  bool keysOwed() {
    auto* ledger = platform::display::PageKeyLedger::of(pageWidget());
    return ledger && ledger->owes();
  }
  bool keyboardInPage() {
    GtkWidget* page = pageWidget();
    GtkRoot* root = page ? gtk_widget_get_root(page) : nullptr;
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    return focus && (focus == page || gtk_widget_is_ancestor(focus, page));
  }
  std::string script(const std::string& text) {
    return page_ ? page_->stringByEvaluatingJavaScriptFromString(text) : "";
  }
  bool pageShows() {
    return page_ && page_->window() && !page_->isLoading() &&
           !script("document.body ? document.body.innerText : ''").empty();
  }
  // The script's thread: what `what` gives on the main thread.
  template <typename Result>
  Result onMain(const std::function<Result()>& what) {
    Result result{};
    hands_.onMain([&] { result = what(); });
    return result;
  }

  // Main thread: a screen point of the page where a click lands on nothing that acts (no link, no control),
  // from a few near its edges; off the screen when none.
  Point quietPoint() {
    if (!page_ || !page_->window()) return {-1, -1};
    const Rect frame = WindowDriver::onScreen(*page_);
    const double w = frame.width(), h = frame.height();
    const Point tries[] = {{w - 12, h - 12}, {12, h - 12}, {w / 2, h - 12}, {w - 12, h / 2}, {w - 12, 12}};
    for (const Point& at : tries) {
      std::string quiet = page_->stringByEvaluatingJavaScriptFromString(
          "(function () { var e = document.elementFromPoint(" + platform::foundation::text::format("%g, %g", at.x, at.y) +
          "); return e && !e.closest('a, input, textarea, button, select, [contenteditable]') ? 'yes' : ''; })()");
      if (quiet == "yes") return {frame.minX() + at.x, frame.minY() + at.y};
    }
    return {-1, -1};
  }

  // What the page has selected now: in its focused field, else of its text.
  std::string pageSelection() {
    return script("(function () { var e = document.activeElement;"
                  " if (e && (e.localName === 'input' || e.localName === 'textarea'))"
                  "   return e.value.substring(e.selectionStart, e.selectionEnd);"
                  " return String(window.getSelection()); })()");
  }

  // Gives the page the keyboard with nothing selected (a click on its quiet part, or in the field with the
  // caret at its end), or with a selection (Ctrl+A there, the field refilled first), then presses `key` and
  // reads the clipboard.
  bool copyInPage(const std::string& field, const char* key, bool selection, std::string* outcome) {
    if (!offerOnClipboard(kOthersClipboardText) || !hands_.waitForWindow([] { return clipboard() == kOthersClipboardText; }, 30)) {
      *outcome = "xclip could not take the clipboard";
      return false;
    }
    // A field's click is done once the field itself has the keyboard, not the page alone.
    if (!givePageTheKeyboard(field)) {
      *outcome = "the keyboard did not go to the page";
      return false;
    }
    std::string selected;
    // The field's words typed anew (after a cut there are none), then the caret put after them or all of
    // them selected; the key goes once the field shows just that and the page has taken every key it was
    // handed. The words differ each time: the page takes its keys one at a time, and the last time's words
    // selected by the first Ctrl+A would show the state looked for while the rest still wait. They are the
    // copy's set-up, typed at xdotool's fastest.
    std::function<bool()> ready = [&] { return pageSelection().empty() != selection; };
    const std::string words = "copied-name-" + std::to_string(++typings_);
    if (!field.empty()) {
      hands_.keys({"ctrl+a"});
      hands_.type(words, 0);
      hands_.keys({selection ? "ctrl+a" : "End"});
      ready = [&] {
        return script("document.activeElement.value") == words && pageSelection() == (selection ? words : "") &&
               script("String(document.activeElement.selectionEnd)") == std::to_string(words.size());
      };
    } else if (selection) {
      hands_.keys({"ctrl+a"});
    }
    if (!hands_.waitFor([&] { return ready() && !keysOwed() && keyboardInPage(); }, 30)) {
      *outcome = unready(ready, field, selection);
      return false;
    }
    selected = selection ? onMain<std::string>([&] { return pageSelection(); }) : "";
    // The page has taken the key, and done what it does with it, once the window has handed it the key's two
    // presses, its document told it took them, and it then answered two scripts (a cut of page text goes on
    // through the window to the engine).
    const std::uint64_t before = onMain<std::uint64_t>([&] { return keysHanded(); });
    pressUnderItsLayout(key);
    if (!hands_.waitFor([&] { return keysHanded() >= before + 2 && !keysOwed(); }, 30)) {
      *outcome = "the page never took the key";
      return false;
    }
    hands_.onMain([&] {
      script("0");
      script("0");
    });
    *outcome = clipboardNow(selected, selection ? 30 : 2);
    return true;
  }

  // Which of the waits before the key failed: the selection (and what it holds), the field's words, keys the
  // page still owes, the keyboard gone from the page.
  std::string unready(const std::function<bool()>& ready, const std::string& field, bool selection) {
    std::string why;
    hands_.onMain([&] {
      auto add = [&](const std::string& part) { why += (why.empty() ? "" : "; ") + part; };
      if (!ready()) {
        const std::string held = pageSelection();
        if (selection && held.empty()) add("nothing was selected");
        else if (!selection && !held.empty()) add("a selection stayed: '" + held + "'");
        if (!field.empty()) add("the field held '" + script("document.activeElement.value") + "'");
      }
      if (keysOwed()) add("keys still owed");
      if (!keyboardInPage()) add("the keyboard is not in the page");
    });
    return why.empty() ? "the page was ready only after the wait" : why;
  }

  std::shared_ptr<MyStatus> newestStatus() {
    std::shared_ptr<MyStatus> newest;
    hands_.onMain([&] {
      for (const auto& status : child_.delegate().statuses())
        if (status && status->isFave() != -1 && !newest) newest = status;
    });
    return newest;
  }

  // Presents `screen` (in the navigation screen it comes in, if any) as the program presents it.
  bool presentScreen(const std::shared_ptr<platform::ui::ViewController>& screen, bool wholeWindow) {
    if (!screen) return false;
    auto* navigation = dynamic_cast<platform::ui::NavigationController*>(screen.get());
    auto shown = navigation ? navigation->topViewController() : screen;
    hands_.onMain([&] {
      screen->setModalPresentationStyle(wholeWindow ? platform::ui::ViewController::FullScreen
                                                    : platform::ui::ViewController::FormSheet);
      child_.delegate().tabBarController()->presentModalViewController(screen, false);
    });
    if (!hands_.waitFor([&] {
          if (auto* browser = dynamic_cast<WebViewController*>(shown.get())) page_ = browser->webView.get();
          if (auto* detail = dynamic_cast<TweetViewController*>(shown.get()); detail && detail->isViewLoaded())
            page_ = detail->webView().get();
          return page_ != nullptr;
        }, 30))
      return false;
    return hands_.waitFor([&] { return pageShows(); }, 60);
  }

  bool showPane() {
    auto& table = *home().tableView;
    page_ = home().tweetContent.get();
    return hands_.clickUntil([&] {
      auto row = table.convertRectToView(table.rectForRow(platform::ui::IndexPath::forRow(0, 0)), nullptr);
      return middle(row);
    }, [&] { return home().activeStatus && pageShows(); });
  }

  // The pane's status read whole from the long-text service, as its link shows it.
  bool showLongText() {
    if (!showPane()) return false;
    const std::string words = "A long text read whole in the pane, longer than any status may be, with more "
                              "words after the place where a status would have ended.";
    hands_.onMain([&] {
      auto client = TwitLongerClient::create(std::weak_ptr<MediaClientDelegate>(), {});
      home().didGetFullText(*client, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<twitlonger><post><content>" + words +
                                         "</content></post></twitlonger>");
    });
    return hands_.waitFor(
        [&] { return pageShows() && script("document.body.innerText").find("read whole") != std::string::npos; }, 60);
  }

  bool showSignIn() {
    auto accounts = std::dynamic_pointer_cast<AccountsViewController>(ShellScreens::current().makeAccounts());
    if (!accounts) return false;
    hands_.onMain([&] {
      accounts->setModalPresentationStyle(platform::ui::ViewController::FullScreen);
      child_.delegate().tabBarController()->presentModalViewController(accounts, false);
    });
    if (!hands_.waitFor([&] { return accounts->isViewLoaded() && accounts->view()->window(); }, 30)) return false;
    hands_.onMain([&] { accounts->addAccount(); });
    return hands_.waitFor([&] {
      auto sheet = accounts->loginPopup();
      page_ = sheet && sheet->isViewLoaded() ? sheet->webView().get() : nullptr;
      return page_ && page_->request() && page_->request()->url().path() == "/oauth/authorize" && !page_->isLoading() &&
             page_->window();
    }, 60);
  }

  void closeAll() {
    // Whatever is presented over the tabs closes with them, from the top down.
    hands_.onMain([&] {
      auto tabs = child_.delegate().tabBarController();
      if (tabs && tabs->modalViewController()) tabs->dismissModalViewControllerAnimated(false);
    });
    hands_.waitFor([&] { return !child_.delegate().tabBarController()->modalViewController(); }, 30);
    page_ = nullptr;
  }

  // Home's filter bar, a field of the program's own.
  int ownField() {
    auto& bar = *home().theSearchBar;
    Point field;
    hands_.onMain([&] {
      Rect part = bar.convertRectToView(platform::display::ChromeLayout::searchBar(bar).field, nullptr);
      field = {part.minX() + 30, part.midY()};
    });
    Point inWindow;
    if (!hands_.windowPoint(field, &inWindow)) return fail("the filter bar is not in the window");
    hands_.click(inWindow);
    if (!hands_.waitFor([&] { return bar.isFirstResponder(); }, 30)) return fail("the filter bar took no keys");
    int failed = copyInOwnView("the filter bar", [&] { return bar.text(); },
                               [&] { return platform::foundation::text::substring(bar.text(), bar.selection().range()); });
    hands_.keys({"Escape"});
    return failed;
  }

  int ownTextView() {
    auto sheet = openComposer();
    if (!sheet) return fail("the new tweet button opened nothing");
    auto& text = *sheet->TweetText();
    if (!hands_.clickUntil([&] { return middle(WindowDriver::onScreen(text)); }, [&] { return text.isFirstResponder(); }))
      return fail("the composer's text took no keys");
    return copyInOwnView("the composer's text", [&] { return text.text(); },
                         [&] { return platform::foundation::text::substring(text.text(), text.selectedRange()); });
  }

  // The same keys in one of the program's own views: it holds "copied-name" typed anew each time; a key
  // typed after the copy and seen there tells the copy has been handled. `textOf` and `selectionOf` read the
  // view on the main thread.
  int copyInOwnView(const std::string& name, const std::function<std::string()>& textOf,
                    const std::function<std::string()>& selectionOf) {
    auto read = [&](const std::function<std::string()>& what) {
      std::string now;
      hands_.onMain([&] { now = what(); });
      return now;
    };
    for (const char* key : kCopyKeys) {
      for (bool selection : {false, true}) {
        if (!offerOnClipboard(kOthersClipboardText) || !hands_.waitForWindow([] { return clipboard() == kOthersClipboardText; }, 30))
          return fail("xclip could not take the clipboard");
        hands_.keys({"ctrl+a", "BackSpace"});
        hands_.type("copied-name", 0);
        hands_.keys({selection ? "ctrl+a" : "End"});
        if (!hands_.waitFor([&] { return textOf() == "copied-name" && selectionOf().empty() != selection; }, 30))
          return fail(name + " did not take the typing");
        const std::string selected = read(selectionOf);
        pressUnderItsLayout(key);
        hands_.type("!");
        if (!hands_.waitFor([&] { return textOf().find('!') != std::string::npos; }, 30))
          return fail(name + " did not take the key after the copy");
        report(name, key, selection, clipboardNow(selected, selection ? 30 : 2));
      }
    }
    hands_.keys({"ctrl+a", "BackSpace"});
    return 0;
  }

  WebView* page_ = nullptr;
  int typings_ = 0;
  // The device's turns so far, while the turning run watches them (main thread).
  int turns_ = 0;
  platform::foundation::NotificationCenter::Token turnWatch_ = 0;
};

[[maybe_unused]] const bool clipboardScenariosRegistered =
    WindowScript::add<KeysInPagesByHand>("copy-by-hand", &KeysInPagesByHand::copy) &&
    WindowScript::add<KeysInPagesByHand>("turn-in-pages-by-hand", &KeysInPagesByHand::turn) &&
    WindowScript::add<KeysInPagesByHand>("quick-pairs-in-pages-by-hand", &KeysInPagesByHand::quickPairs) &&
    WindowScript::add<KeysInPagesByHand>("held-turn-in-pages-by-hand", &KeysInPagesByHand::heldTurn);

}  // namespace
}  // namespace veltrin::endtoend
