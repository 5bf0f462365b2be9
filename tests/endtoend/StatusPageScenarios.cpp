// The child that reads statuses by hand on a real window: it taps home rows and search results as a person
// would (pointer clicks through the X server) and watches for each status's text on screen, reading the
// window's own pixels where the page's first line lies and checking that the page's widget shows whole,
// then clicks a tag link in the page; later searches come from the search field (its clear button, a
// typed word, Return) and from the trends picker.
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "Classes/search/SearchAppServices.h"
#include "Classes/search/SearchView.h"
#include "Classes/search/TrendsViewController.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "ScenarioChild.h"
#include "WindowDriver.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/WebPage.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::TableView;
using platform::ui::WebView;
using Clock = std::chrono::steady_clock;

// A page that has run in the engine before shows a new status in well under a second on an idle machine;
// this bound only tells a page that shows from one that never does, with every core busy.
constexpr double kShowSeconds = 20;
// The first page waits for the engine's processes to start.
constexpr double kFirstShowSeconds = 60;
constexpr int kRowsTried = 12;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

Point middleOf(const Rect& r) { return {r.midX(), r.midY()}; }

// The screen a popover shows: its content, or the top of the navigation it holds.
platform::ui::ViewController* visibleScreenOf(platform::ui::ViewController* content) {
  if (auto* navigation = dynamic_cast<platform::ui::NavigationController*>(content))
    return navigation->topViewController().get();
  return content;
}

// The page's first line of text: its colour and its box in the page's pixels, from the page itself.
constexpr const char* kFirstLineScript =
    "(function () { var b = document.body; if (!b) return '';"
    " var walk = document.createTreeWalker(b, NodeFilter.SHOW_TEXT, { acceptNode: function (n) {"
    "   return /\\S/.test(n.data) ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP; } });"
    " var n = walk.nextNode(); if (!n) return ''; var r = document.createRange(); r.selectNodeContents(n);"
    " var q = r.getClientRects()[0]; if (!q) return '';"
    " var c = getComputedStyle(n.parentElement).color.match(/\\d+/g);"
    " return c[0] + ' ' + c[1] + ' ' + c[2] + ' ' + Math.round(q.left) + ' ' + Math.round(q.top) + ' ' +"
    "   Math.round(q.width) + ' ' + Math.round(q.height); })()";

// The middle of the page's first tag link that a click there reaches, in the page's pixels, and its
// address; what a click there would reach instead when none does.
constexpr const char* kTagLinkScript =
    "(function () { var links = document.querySelectorAll('a[href^=\"hash:\"]'); var missed = '';"
    " for (var i = 0; i < links.length; ++i) { var r = links[i].getClientRects()[0]; if (!r) continue;"
    "   var x = Math.round(r.left + r.width / 2), y = Math.round(r.top + r.height / 2);"
    "   var hit = document.elementFromPoint(x, y);"
    "   if (hit && hit.closest('a') === links[i]) return x + ' ' + y + ' ' + links[i].getAttribute('href');"
    "   missed = hit ? hit.tagName + '.' + hit.className : 'nothing'; }"
    " return links.length ? '-1 -1 ' + missed : ''; })()";

class LinkWatch : public platform::ui::WebViewDelegate {
 public:
  explicit LinkWatch(std::weak_ptr<platform::ui::WebViewDelegate> next) : next_(std::move(next)) {}
  bool webViewShouldStartLoadWithRequest(WebView& view, const platform::net::URLRequest& request, int type,
                                         bool byPerson) override {
    if (type == WebView::LinkClicked) clicked.push_back(request.url().absoluteString());
    auto next = next_.lock();
    return next ? next->webViewShouldStartLoadWithRequest(view, request, type, byPerson) : true;
  }
  void webViewDidStartLoad(WebView& view) override {
    if (auto next = next_.lock()) next->webViewDidStartLoad(view);
  }
  void webViewDidFinishLoad(WebView& view) override {
    if (auto next = next_.lock()) next->webViewDidFinishLoad(view);
  }
  void webViewDidFailLoadWithError(WebView& view, const platform::foundation::Error& error) override {
    if (auto next = next_.lock()) next->webViewDidFailLoadWithError(view, error);
  }
  std::vector<std::string> clicked;

 private:
  std::weak_ptr<platform::ui::WebViewDelegate> next_;
};

class StatusPagesByHand {
 public:
  StatusPagesByHand(ScenarioChild& child, WindowDriver& driver) : child_(child), driver_(driver) {}

  int run() {
    if (!driver_.findWindow() || !driver_.focusWindow()) {
      child_.report("failed: the window did not show or take the keyboard");
      return 1;
    }
    child_.report("window");
    if (!driver_.waitFor([&] { return rows(homeTable()) > 0; }, 120)) {
      child_.report("failed: the home list stayed empty");
      return 1;
    }
    // Home: a first row wakes the engine; from then on each row's page shows at once.
    auto homeRow = [this](int row, double seconds) {
      return showRow("home", [this] { return homeTable(); }, [this] { return homePage(); }, row, seconds,
                     [this](int chosen) -> std::optional<std::string> {
                       auto& list = home()->shownList();
                       if (chosen >= int(list.size()) || home()->activeStatus != list[std::size_t(chosen)]) return {};
                       return list[std::size_t(chosen)]->tweetText().text();
                     });
    };
    if (homeRow(0, kFirstShowSeconds) != Shown::Yes) return 1;
    std::string tag;
    for (int row = 1; row < kRowsTried && tag.empty(); ++row) {
      Shown shown = homeRow(row, kShowSeconds);
      if (shown == Shown::Failed) return 1;
      if (shown == Shown::OffScreen) break;
      tag = tagLink([this] { return homePage(); }, nullptr);
    }
    if (tag.empty()) {
      child_.report("failed: no home status with a tag link among the first rows");
      return 1;
    }
    // Its tag link searches for the tag: the search tab, its results, and their pages. The engine may take
    // a moment to take the pointer over a page it just laid out: the link is clicked until it answers.
    auto searching = [this] { return searchScreen() && searchScreen() == selectedScreen(); };
    std::shared_ptr<LinkWatch> watch;
    driver_.onMain([&] {
      auto screen = child_.delegate().tabBarController()->viewControllers().at(0);
      watch = std::make_shared<LinkWatch>(std::dynamic_pointer_cast<platform::ui::WebViewDelegate>(screen));
      homePage()->setDelegate(watch);
    });
    bool selected = clickUntil([this] { return homePage(); }, searching);
    std::string clicked;
    driver_.onMain([&] { clicked = watch->clicked.empty() ? "nothing" : watch->clicked.front(); });
    child_.report("home link clicked " + clicked + (clicked == "nothing" ? " (its middle hits " + missed_ + ")" : ""));
    bool searched = selected && driver_.waitFor([&] { return rows(searchTable()) > 0; }, 30);
    std::string term;
    driver_.onMain([&] { term = searchScreen() ? searchScreen()->searchBar->text() : ""; });
    child_.report("home link " + std::string(searched ? "searched " : "did not search ") + term);
    if (!searched) return 1;
    auto searchRow = [this](int row) {
      return showRow("search", [this] { return searchTable(); }, [this] { return searchPage(); }, row, kShowSeconds,
                     [this](int chosen) { return chosenResultText(chosen); });
    };
    if (searchRow(0) != Shown::Yes) return 1;
    std::string searchTag;
    for (int row = 1; row < kRowsTried && searchTag.empty(); ++row) {
      Shown shown = searchRow(row);
      if (shown == Shown::Failed) return 1;
      if (shown == Shown::OffScreen) break;
      searchTag = tagLink([this] { return searchPage(); }, nullptr);
    }
    if (!searchTag.empty()) {
      bool again = clickUntil([this] { return searchPage(); }, [&] { return searchScreen()->searchBar->text() != term; });
      driver_.onMain([&] { term = searchScreen() ? searchScreen()->searchBar->text() : ""; });
      child_.report("search link " + std::string(again ? "searched " : "did not search ") + term);
      if (!again) return 1;
    } else {
      child_.report("search link none");
      if (!searchWithTheBar("the")) return 1;
    }
    // The second search's results, and a third typed into the bar: their pages show whole.
    if (!resultsShowWhole("second")) return 1;
    if (!searchWithTheBar("to")) return 1;
    if (!resultsShowWhole("third")) return 1;
    if (!searchATrend()) return 1;
    if (!resultsShowWhole("fourth")) return 1;
    return 0;
  }

  // The trends button, then the first trend of its popover.
  bool searchATrend() {
    std::string before;
    Point button{-1, -1};
    driver_.onMain([&] {
      auto* screen = searchScreen();
      if (!screen) return;
      before = screen->searchBar->text();
      if (auto view = screen->trendsButton->itemView()) button = middleOf(WindowDriver::onScreen(*view));
    });
    Point at;
    if (button.x < 0 || !driver_.windowPoint(button, &at)) {
      child_.report("trends failed: no trends button on screen");
      return false;
    }
    driver_.awaitOwnClick(at);
    driver_.click(at);
    Point row{-1, -1};
    bool listed = driver_.waitFor([&] {
      auto* screen = searchScreen();
      auto popover = screen ? screen->popoverController : nullptr;
      if (!popover || !popover->isPopoverVisible()) return false;
      auto* trends = dynamic_cast<TrendsViewController*>(visibleScreenOf(popover->contentViewController().get()));
      if (!trends || !trends->tableView || trends->tableView->numberOfRowsInSection(0) == 0) return false;
      // Until the service answers, the list's one row is "No Trends", which a tap does nothing on.
      auto* search = veltrin::SearchAppServices::getDelegate();
      if (!search || search->trends().empty()) return false;
      auto& table = *trends->tableView;
      Rect cell = table.convertRectToView(table.rectForRow(platform::ui::IndexPath::forRow(0, 0)), nullptr);
      if (table.window()) cell = cell.offsetBy(table.window()->frame().minX(), table.window()->frame().minY());
      row = middleOf(cell);
      return true;
    }, 30);
    if (!listed || !driver_.windowPoint(row, &at)) {
      child_.report("trends failed: the popover listed no trends");
      return false;
    }
    driver_.awaitOwnClick(at);
    driver_.click(at);
    bool searched = driver_.waitFor([&] {
      auto* screen = searchScreen();
      return screen && screen->searchBar->text() != before && !screen->twitterClient && rows(searchTable()) > 0;
    }, 30);
    std::string term;
    driver_.onMain([&] { term = searchScreen() ? searchScreen()->searchBar->text() : ""; });
    child_.report("trends " + std::string(searched ? "searched " : "did not search ") + term);
    return searched;
  }

 private:
  // Main thread only.
  TimeLineView* home() { return dynamic_cast<TimeLineView*>(child_.delegate().tabScreen(0)); }
  SearchView* searchScreen() { return dynamic_cast<SearchView*>(child_.delegate().tabScreen(3)); }
  platform::ui::ViewController* selectedScreen() {
    auto& tabs = child_.delegate().tabBarController();
    if (!tabs || tabs->selectedIndex() < 0) return nullptr;
    return tabs->viewControllers().at(static_cast<std::size_t>(tabs->selectedIndex())).get();
  }
  TableView* homeTable() { return home() ? home()->tableView.get() : nullptr; }
  TableView* searchTable() { return searchScreen() ? searchScreen()->tableView.get() : nullptr; }
  WebView* homePage() { return home() ? home()->tweetContent.get() : nullptr; }
  WebView* searchPage() { return searchScreen() ? searchScreen()->tweetContent.get() : nullptr; }
  static int rows(TableView* table) { return table ? table->numberOfRowsInSection(0) : 0; }

  enum class Shown { Yes, OffScreen, Failed };

  // The text of a search result when it is the pane's chosen one.
  std::optional<std::string> chosenResultText(int row) {
    auto& list = searchScreen()->searchResults;
    if (row >= int(list.size()) || searchScreen()->activeResult != list[std::size_t(row)]) return {};
    return list[std::size_t(row)]->tweetText().text();
  }

  // Taps a row and waits for its status's text on screen; reports whether it showed in time. `chosenText`
  // gives the row's status text while it is the pane's chosen status.
  Shown showRow(const std::string& where, const std::function<TableView*()>& table, const std::function<WebView*()>& page,
               int row, double seconds, const std::function<std::optional<std::string>(int)>& chosenText) {
    Point screen{-1, -1};
    driver_.onMain([&] {
      TableView* list = table();
      if (!list || row >= rows(list)) return;
      Rect cell = list->convertRectToView(list->rectForRow(platform::ui::IndexPath::forRow(row, 0)), nullptr);
      Rect shown = WindowDriver::onScreen(*list);
      if (list->window()) cell = cell.offsetBy(list->window()->frame().minX(), list->window()->frame().minY());
      // Rows below what shows are left alone: a person would scroll to them.
      if (cell.midY() < shown.minY() || cell.midY() > shown.maxY() - 10) return;
      screen = {cell.minX() + 96, cell.minY() + 30};  // between the avatar and the name, clear of links
    });
    std::string before;
    driver_.onMain([&] {
      if (WebView* web = page(); web && web->engine()) before = pageText(*web);
    });
    Point at;
    if (screen.x < 0 || !driver_.windowPoint(screen, &at)) {
      child_.report(where + " row " + std::to_string(row) + " off screen");
      return Shown::OffScreen;
    }
    auto start = Clock::now();
    driver_.awaitOwnClick(at);
    driver_.click(at);
    std::string seen;
    bool shown = false;
    while (!shown && secondsSince(start) < seconds) {
      bool loaded = false;
      driver_.onMain([&] {
        WebView* web = page();
        // The engine's page holds the new status's text (its pictures may still be on their way).
        auto status = chosenText(row);
        loaded = web && status && web->engine() && pageShows(pageText(*web), *status, before);
        if (!loaded) seen = !web ? "no page" : !status ? "the row's status is not the pane's" : "the old page shows";
      });
      shown = loaded && textOnScreen(page, &seen);
      if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // All of the page shows: nothing the screen draws over it cuts its box down to a strip.
    std::string cut;
    if (shown && !driver_.waitFor([&] { return (cut = pageCut(page())).empty(); }, 30)) {
      child_.report(where + " row " + std::to_string(row) + " cut: " + cut);
      return Shown::Failed;
    }
    double took = secondsSince(start);
    if (!shown) {
      child_.report(where + " row " + std::to_string(row) + " failed: no text within " + std::to_string(seconds) +
                    " s of a tap at " + std::to_string(int(screen.x)) + "," + std::to_string(int(screen.y)) + " (" + seen + ")");
      return Shown::Failed;
    }
    child_.report(where + " row " + std::to_string(row) + " shown" + (took <= seconds ? "" : " late"));
    return Shown::Yes;
  }

  // Empty when the page's widget shows whole; else how much of it shows, in pixels.
  static std::string pageCut(WebView* web) {
    auto* engine = web ? dynamic_cast<platform::display::WebPage*>(web->engine()) : nullptr;
    GtkWidget* widget = engine ? engine->widget() : nullptr;
    GtkWidget* box = widget ? gtk_widget_get_parent(widget) : nullptr;
    if (!box) return "no page on screen";
    // As laid out on screen: the box clips the page to its own allocation.
    int width = 0, height = 0;
    gtk_widget_get_size_request(widget, &width, &height);
    const int boxWidth = gtk_widget_get_width(box), boxHeight = gtk_widget_get_height(box);
    const int pageWidth = gtk_widget_get_width(widget), pageHeight = gtk_widget_get_height(widget);
    if (boxWidth >= width && boxHeight >= height && pageWidth >= width && pageHeight >= height &&
        gtk_widget_get_mapped(box))
      return {};
    return "box " + std::to_string(boxWidth) + "x" + std::to_string(boxHeight) + ", page " + std::to_string(pageWidth) +
           "x" + std::to_string(pageHeight) + " of " + std::to_string(width) + "x" + std::to_string(height);
  }

  // Whether a page's text is that of a status. The page marks up the status's words, so it is known by
  // its longest plain word that the page before the tap did not hold (when that page held them all, it
  // showed this status already).
  static bool pageShows(const std::string& page, const std::string& status, const std::string& before) {
    auto words = plainWords(status);
    if (words.empty()) return !page.empty() && page != before;
    auto telling = std::find_if(words.begin(), words.end(), [&](const std::string& word) {
      return before.find(word) == std::string::npos;
    });
    return page.find(telling != words.end() ? *telling : words.front()) != std::string::npos;
  }

  // The runs between spaces made of letters and digits only (any script), free of markup and links;
  // the longest first.
  static std::vector<std::string> plainWords(const std::string& text) {
    std::vector<std::string> plain;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
      if (std::all_of(word.begin(), word.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c));
          }))
        plain.push_back(word);
    }
    std::stable_sort(plain.begin(), plain.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    return plain;
  }

  static std::string pageText(WebView& web) {
    return web.stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''");
  }

  // Whether the window's pixels where the page's first line lies hold the page's text colour.
  bool textOnScreen(const std::function<WebView*()>& page, std::string* seen) {
    std::string line;
    Point corner{-1, -1};
    bool mapped = false;
    driver_.onMain([&] {
      WebView* web = page();
      auto* engine = web ? dynamic_cast<platform::display::WebPage*>(web->engine()) : nullptr;
      if (!engine) return;
      mapped = gtk_widget_get_mapped(engine->widget()) && gtk_widget_get_child_visible(engine->widget());
      line = web->stringByEvaluatingJavaScriptFromString(kFirstLineScript);
      Rect frame = WindowDriver::onScreen(*web);
      corner = {frame.minX(), frame.minY()};
    });
    Point origin;
    if (!mapped || line.empty() || !driver_.windowPoint(corner, &origin)) {
      *seen = mapped ? "no text in the page" : "the page's widget is not on screen";
      return false;
    }
    std::istringstream numbers(line);
    int r = 0, g = 0, b = 0, left = 0, top = 0, width = 0, height = 0;
    numbers >> r >> g >> b >> left >> top >> width >> height;
    width = std::min(width, 300);
    auto pixels = driver_.pixels({origin.x + left, origin.y + top}, width, height);
    int inked = 0;
    for (std::uint32_t pixel : pixels) {
      int dr = int(pixel >> 16 & 0xFF) - r, dg = int(pixel >> 8 & 0xFF) - g, db = int(pixel & 0xFF) - b;
      if (std::abs(dr) + std::abs(dg) + std::abs(db) < 60) ++inked;
    }
    *seen = "page text at " + std::to_string(left) + "," + std::to_string(top) + " " + std::to_string(width) + "x" +
            std::to_string(height) + ", " + std::to_string(inked) + " of " + std::to_string(pixels.size()) +
            " pixels in its colour";
    return inked >= 12;
  }

  // A search as a person types it: the results scrolled down first, the field's clear button, the word,
  // Return. Reports what the field held after the clear and whether the new results start at the top.
  bool searchWithTheBar(const std::string& word) {
    Point clear{-1, -1}, field{-1, -1};
    driver_.onMain([&] {
      SearchView* screen = searchScreen();
      if (!screen) return;
      if (TableView* table = searchTable(); table && table->contentSize().height > table->bounds().height() + 200)
        table->setContentOffset({0, 200});
      auto& bar = *screen->searchBar;
      auto parts = platform::display::ChromeLayout::searchBar(bar);
      auto toScreen = [&bar](Rect r) {
        Rect inWindow = bar.convertRectToView(r, nullptr);
        return Point{inWindow.midX() + bar.window()->frame().minX(), inWindow.midY() + bar.window()->frame().minY()};
      };
      if (!parts.clear.isEmpty()) clear = toScreen(parts.clear);
      field = toScreen(parts.field);
    });
    Point at;
    if (clear.x < 0 || !driver_.windowPoint(clear, &at)) {
      child_.report("bar failed: no clear button in the search field");
      return false;
    }
    driver_.awaitOwnClick(at);
    driver_.click(at);
    std::string left = "?";
    bool cleared = driver_.waitFor([&] {
      auto* screen = searchScreen();
      left = screen ? screen->searchBar->text() : "?";
      return screen && left.empty() && screen->searchBar->isFirstResponder();
    }, 30);
    child_.report("bar cleared " + std::string(cleared ? "empty" : "holding " + left));
    if (!cleared) return false;
    driver_.type(word);
    driver_.keys({"Return"});
    bool searched = driver_.waitFor([&] {
      auto* screen = searchScreen();
      return screen && screen->searchTerm == word && !screen->twitterClient && rows(searchTable()) > 0;
    }, 30);
    std::string term;
    double top = -1;
    driver_.onMain([&] {
      term = searchScreen() ? searchScreen()->searchBar->text() : "";
      if (TableView* table = searchTable()) top = table->contentOffset().y;
    });
    child_.report("bar " + std::string(searched ? "searched " : "did not search ") + term);
    child_.report("bar results " + std::string(top <= 0 ? "from the top" : "scrolled to " + std::to_string(top)));
    return searched;
  }

  // The first result shows by itself once the search ends; then the next results are tapped. Each page
  // shows whole.
  bool resultsShowWhole(const std::string& which) {
    std::string cut;
    bool whole = driver_.waitFor([&] {
      auto* screen = searchScreen();
      if (!screen || screen->searchResults.empty() || screen->activeResult != screen->searchResults.front()) return false;
      WebView* web = searchPage();
      return web && web->engine() && pageShows(pageText(*web), screen->activeResult->tweetText().text(), "") &&
             (cut = pageCut(web)).empty();
    }, 30);
    child_.report(which + " search first " + (whole ? std::string("shown") : "cut: " + cut));
    if (!whole) return false;
    for (int row = 1; row < 3; ++row) {
      Shown shown = showRow(which + " search", [this] { return searchTable(); }, [this] { return searchPage(); }, row,
                            kShowSeconds, [this](int chosen) { return chosenResultText(chosen); });
      if (shown == Shown::Failed) return false;
      if (shown == Shown::OffScreen) break;
    }
    return true;
  }

  // Clicks the page's first tag link until `answered` holds.
  bool clickUntil(const std::function<WebView*()>& page, const std::function<bool()>& answered) {
    // Each wait is longer than the last: a click the loaded machine is slow to take must not be followed
    // by a second that lands on the screen the first one opened.
    for (int wait = 2; wait <= 32; wait *= 2) {
      Point link{-1, -1};
      if (tagLink(page, &link).empty() || link.x < 0) return false;
      driver_.awaitOwnClick(link);
      driver_.click(link);
      if (driver_.waitFor(answered, wait)) return true;
    }
    return false;
  }

  // The page's first tag link: its address, and (when asked) where it shows in the window.
  std::string tagLink(const std::function<WebView*()>& page, Point* inWindow) {
    std::string found;
    Point corner;
    driver_.onMain([&] {
      WebView* web = page();
      if (!web) return;
      found = web->stringByEvaluatingJavaScriptFromString(kTagLinkScript);
      Rect frame = WindowDriver::onScreen(*web);
      corner = {frame.minX(), frame.minY()};
    });
    if (found.empty()) return {};
    std::istringstream words(found);
    double x = 0, y = 0;
    std::string address;
    words >> x >> y;
    std::getline(words >> std::ws, address);
    if (x < 0) {
      missed_ = address;
      return {};
    }
    Point origin;
    if (inWindow && driver_.windowPoint(corner, &origin)) *inWindow = {origin.x + x, origin.y + y};
    return address;
  }

  ScenarioChild& child_;
  WindowDriver& driver_;
  std::string missed_;  // what the last tag link's middle hits instead of it
};

[[maybe_unused]] const bool statusPageScenariosRegistered = WindowScript::add<StatusPagesByHand>("status-pages-by-hand");

}  // namespace
}  // namespace veltrin::endtoend
