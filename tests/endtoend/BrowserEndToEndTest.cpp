// The browser opened from a link tapped in a status, on a real window: however the status writes the
// address (in spellings the web engine rewrites, in ones it keeps, and in ones it refuses or cannot parse),
// the browser's load ends, with the toolbar back on Refresh, the failure notice where nothing answers (names
// do not resolve in the test's closed network, a closed port refuses) or the address cannot be loaded, read
// from the X screen over the page, and the page where the stand-in service answers, the title line as the
// status wrote it; its Reload loads that address again and ends the same way, the title line keeping the
// address. The first browser after the launch takes over the page prepared while the
// window was idle, and its failed load leaves the page blank.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <algorithm>

#include "BrowserLinks.h"
#include "Classes/links/LinkOpener.h"
#include "EndToEndFixture.h"
#include "platform/net/AsciiText.h"
#include "support/BoundedWait.h"
#include "support/LinkSchemeCases.h"
#include "support/LoopbackProcess.h"
#include "support/LoopbackServer.h"
#include "support/StandInDefaultPrograms.h"

namespace veltrin::endtoend {
namespace {

using BrowserEndToEndTest = WindowedEndToEndFixture;

TEST_F(BrowserEndToEndTest, ALinkTappedInAStatusLoadsInTheBrowserHoweverItsAddressIsWritten) {
  const auto links = browserLinks(service_.host());
  // The table's first link is the newest status, on top.
  for (auto link = links.rbegin(); link != links.rend(); ++link) post(1, link->address);
  firstRun();
  auto child = startChild("browser-links-by-hand", kPagesOf50, windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "pages "), "ready");
  for (std::size_t i = 0; i < links.size(); ++i) {
    const BrowserLink& link = links[i];
    SCOPED_TRACE(link.address);
    const std::string name = "link " + std::to_string(i);
    const std::string ended = "toolbar Refresh, notice " + std::string(link.shows.empty() ? "Failed loading page!" : "none");
    EXPECT_EQ(expectLine(*child, name + " opened: "), ended + ", title " + link.address + ", page " + link.shows);
    if (i == 0) {
      EXPECT_EQ(expectLine(*child, "first browser "), "on the prepared page");
    }
    EXPECT_EQ(expectLine(*child, name + " reloaded: "), ended + ", title " + (link.reloadedTitle.empty() ? link.address : link.reloadedTitle) + ", page " + link.shows);
  }
  expectCleanExit(*child);
}

// A profile's web address that is a script is stored as given (only its length is checked) and shown; tapped
// in the pane, it opens nothing: an alert says the program does not open such links, and a click on its
// button on the window closes it. No browser opens, so no script runs.
TEST_F(BrowserEndToEndTest, AScriptAsAProfilesWebAddressOpensNothingAndSaysSo) {
  const std::string script = "javascript:alert(1)";
  std::string error;
  ASSERT_TRUE(accounts_->setWebAddress(0, script, &error)) << error;
  post(1, "my own status");
  firstRun();
  auto child = startChild("browser-web-address-by-hand", std::string(kPagesOf50) + ",split=1", windowedChild());
  EXPECT_EQ(expectLine(*child, "web address "), script);
  EXPECT_EQ(expectLine(*child, "opened: "), "alert " + LinkOpener::notOpenedMessage("javascript"));
  expectCleanExit(*child);
}

// A link of every scheme, each in a status and clicked in its row on a real window, then in Home's pane: http and https in any
// letter case open the browser on the link as written (a link without a scheme with "http://" before it),
// whose load ends with the stand-in's page or the failure notice; mailto in any case goes to the desktop's
// mail program with only the fields it shows, ftp to its program for ftp (stand-in default programs that
// write down what they are handed); any other scheme opens nothing, and an alert, closed by a click on its
// button, says so.
TEST_F(BrowserEndToEndTest, ALinkOfEverySchemeOpensWhereItBelongs) {
  const std::string desktop = testing::LoopbackProcess::makeTemporaryFolder("veltrin-desktop");
  const std::string handedLog = desktop + "/handed.txt";
  const testing::StandInDefaultPrograms programs(desktop, "printf '%s\\n' \"$2\" >> '" + handedLog + "'\n",
                                                 {{"mail-recorder", "mailto"}, {"ftp-recorder", "ftp"}});

  const auto cases = testing::linkSchemeCases(service_.host());
  for (auto c = cases.rbegin(); c != cases.rend(); ++c) post(1, c->link);
  firstRun();
  auto environment = windowedChild();
  for (const auto& setting : programs.environment()) environment.push_back(setting);
  auto child = startChild("browser-schemes-by-hand", std::string(kPagesOf50) + ",split=1", environment);
  std::vector<std::string> handedOver;
  // What a click shows for a link the program is handed as `address`.
  auto shows = [&](const testing::LinkSchemeCase& c, const std::string& address) {
    switch (c.opens) {
      case testing::LinkSchemeCase::Opens::Browser: {
        // Only the stand-in's plain http pages answer: https to it fails, and names do not resolve.
        const bool answers = platform::net::ascii::lowercase(address).rfind("http://" + service_.host(), 0) == 0;
        const std::string page = address.substr(address.rfind('/') + 1);
        return "browser, toolbar Refresh, notice " + std::string(answers ? "none" : "Failed loading page!") + ", title " +
               address + ", page " + (answers ? "Article " + page.substr(page.size() - 1) : "") +
               ", handed to the desktop: ";
      }
      case testing::LinkSchemeCase::Opens::Mail:
      case testing::LinkSchemeCase::Opens::Ftp:
        handedOver.push_back(address);
        return "nothing shown, handed to the desktop: " + address;
      case testing::LinkSchemeCase::Opens::Nothing:
        return "alert " + LinkOpener::notOpenedMessage(c.address) + ", handed to the desktop: ";
    }
    return std::string();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(expectLine(*child, std::string("scheme ") + c.name + ": "), shows(c, c.address));
  }
  // Then in Home's pane, whose page shows a link of a scheme that opens nothing as text; the web engine
  // hands over a page's link with its scheme in lower case.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("pane ") + c.name);
    const std::size_t colon = c.address.find(':');
    const std::string address = colon == std::string::npos ? c.address
                                                           : platform::net::ascii::lowercase(c.address.substr(0, colon)) +
                                                                 c.address.substr(colon);
    EXPECT_EQ(expectLine(*child, std::string("pane scheme ") + c.name + ": "),
              c.opens == testing::LinkSchemeCase::Opens::Nothing ? "no link in the page" : shows(c, address));
  }
  expectCleanExit(*child);
  // What the desktop's default mail and ftp programs were handed, each such link once; the programs start
  // apart, so they may write down in another order than they were started.
  std::string handed;
  testing::waitUntil([&] {
    handed = testing::LoopbackProcess::readFile(handedLog);
    return std::count(handed.begin(), handed.end(), '\n') >= static_cast<long>(handedOver.size());
  }, 30);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = handed.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(handed.substr(start, end - start));
  std::sort(lines.begin(), lines.end());
  std::sort(handedOver.begin(), handedOver.end());
  EXPECT_EQ(lines, handedOver);
}

// A page that answers its first request only once a second one comes: a load under way for as long as the
// browser keeps it, which its Reload ends.
class HeldPage {
 public:
  HeldPage() {
    server_.server().Get("/held", [this](const httplib::Request&, httplib::Response& response) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (++requests_ == 1) asked_.wait_for(lock, std::chrono::seconds(300), [this] { return requests_ > 1 || ending_; });
      else asked_.notify_all();
      response.set_content("<html><body><p>held page</p></body></html>", "text/html");
    });
    server_.start();
  }
  ~HeldPage() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ending_ = true;
    }
    asked_.notify_all();
    server_.stop();
  }
  std::string address() const { return server_.url("/held"); }

 private:
  std::mutex mutex_;
  std::condition_variable asked_;
  int requests_ = 0;
  bool ending_ = false;
  testing::LoopbackServer server_;
};

// The web engine's processes end (as in a crash): the page the window prepared is made again, each time
// told on the pages' report, and the first browser takes it over; a load under way in the browser when its
// process ends fails with the notice and the toolbar back on Refresh, and
// Reload loads the page in a new process.
TEST_F(BrowserEndToEndTest, WhenItsWebProcessEndsThePreparedPageIsMadeAgainAndALoadUnderWayFails) {
  HeldPage held;
  post(1, held.address());
  firstRun();
  auto environment = windowedChild();
  environment.emplace_back("VELTRIN_HELD_PAGE", held.address());
  auto child = startChild("browser-when-web-processes-end", kPagesOf50, environment);
  EXPECT_EQ(expectLine(*child, "pages "), "ready");
  EXPECT_EQ(expectLine(*child, "prepared page "), "ended (its web process crashed): making it again, try 2 of 4");
  EXPECT_EQ(expectLine(*child, "opened: "), "loading");
  EXPECT_EQ(expectLine(*child, "first browser "), "on the prepared page");
  EXPECT_EQ(expectLine(*child, "process ended: "), "toolbar Refresh, notice Failed loading page!, page ");
  EXPECT_EQ(expectLine(*child, "reloaded: "), "toolbar Refresh, notice none, page held page");
  expectCleanExit(*child);
}

// Esc closes the browser as its Done does, wherever the keyboard is: in the page's own field, on the page's
// text, or on the title line drawn over the page.
TEST_F(BrowserEndToEndTest, EscClosesTheBrowserWhereverItsKeyboardIs) {
  testing::LoopbackServer page;
  page.server().Get("/escape", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html><body style=\"background: #7f00ff; margin: 0\"><p id=\"text\">a page to leave</p>"
                         "<input id=\"field\" type=\"text\"></body></html>",
                         "text/html");
  });
  page.start();
  post(1, page.url("/escape"));
  firstRun();
  auto environment = windowedChild();
  environment.emplace_back("VELTRIN_ESCAPE_PAGE", page.url("/escape"));
  auto child = startChild("browser-escape-by-hand", kPagesOf50, environment);
  for (const char* place : {"the page's field", "the page's text", "the title line"})
    EXPECT_EQ(expectLine(*child, std::string("escape with the keyboard on ") + place + ": "),
              "the browser is gone from the screen");
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
