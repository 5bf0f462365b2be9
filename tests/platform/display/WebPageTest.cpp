// Web views in the real engine on a private X server: pages keep their base folder, every navigation a
// page makes (links, refreshes, frames, forms, redirects, new windows) is asked through should-start-load
// with its type, refused ones go nowhere, page scripts stay off, nothing is downloaded, the stand-in's
// sign-in page brings its verifier to handleURL, and only the stand-in's CA makes its certificate good.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <gtk/gtk.h>
#include <webkit/webkit.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <span>
#include <thread>

#include "platform/display/CoverInput.h"
#include "platform/display/EngineViews.h"
#include "platform/display/PageKeyLedger.h"
#include "platform/display/UncoveredParts.h"
#include "platform/display/WebPage.h"
#include "platform/display/WindowHost.h"
#include "support/controls/WindowHostProbe.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "service/OAuthSignature.h"
#include "service/PercentEncoding.h"
#include "DisplayTestLoop.h"
#include "XWindows.h"
#include "support/BoundedWait.h"
#include "support/KeyboardLayouts.h"
#include "support/LeavingOutcome.h"
#include "support/LeavingPages.h"
#include "support/LoopbackProcess.h"
#include "support/LoopbackServer.h"
#include "support/OthersClipboard.h"
#include "support/ProcessTree.h"
#include "support/ServiceFixture.h"
#include "support/TestCertificates.h"
#include "support/XvfbFixture.h"

namespace {

using namespace platform;
using veltrin::testing::LoopbackServer;
using veltrin::testing::ServiceFixture;
using veltrin::testing::XvfbFixture;

struct Ask {
  std::string url;
  int type;
  std::string method;
  bool byPerson;
};

// Records what the view asks and tells; refuses addresses containing any of `refused`.
class Recorder : public ui::WebViewDelegate {
 public:
  bool webViewShouldStartLoadWithRequest(ui::WebView&, const net::URLRequest& request, int type, bool byPerson) override {
    std::string url = request.url().absoluteString();
    asks.push_back({url, type, request.httpMethod(), byPerson});
    for (const auto& part : refused)
      if (url.find(part) != std::string::npos) return false;
    return true;
  }
  void webViewDidStartLoad(ui::WebView&) override { ++started; }
  void webViewDidFinishLoad(ui::WebView&) override { ++finished; }
  void webViewDidFailLoadWithError(ui::WebView&, const foundation::Error& error) override { failures.push_back(error); }

  bool asked(const std::string& part, int type) const {
    for (const auto& ask : asks)
      if (ask.url.find(part) != std::string::npos && ask.type == type) return true;
    return false;
  }
  // Whether every ask about an address holding `part` (one at least) came from a person's gesture, or from none.
  bool askedByPerson(const std::string& part, bool byPerson) const {
    bool any = false;
    for (const auto& ask : asks)
      if (ask.url.find(part) != std::string::npos) {
        if (ask.byPerson != byPerson) return false;
        any = true;
      }
    return any;
  }
  std::string describe() const {
    std::string text;
    for (const auto& ask : asks)
      text += ask.method + " " + ask.url + " as " + std::to_string(ask.type) + (ask.byPerson ? " by a person" : "") + "\n";
    for (const auto& failure : failures)
      text += "failed: " + failure.domain + " " + std::to_string(failure.code) + " " + failure.localizedDescription() + "\n";
    return text;
  }

  std::vector<Ask> asks;
  std::vector<std::string> refused;
  int started = 0, finished = 0;
  std::vector<foundation::Error> failures;
};

class OpenedURLs : public ui::ApplicationDelegate {
 public:
  bool handleOpenURL(ui::Application&, const foundation::URL& url) override {
    handled.push_back(url.absoluteString());
    return true;
  }
  std::vector<std::string> handled;
};

class WebPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::TestDriver::reset();
    std::string error;
    ASSERT_TRUE(xvfb_.start(&error)) << error;
    ::setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
    ASSERT_TRUE(gtk_init_check());
    display::WebPage::install();
    display::WebPage::setServiceCA("");
    ui::Application::shared().setDelegate(opened_);
    view_ = std::make_shared<ui::WebView>(graphics::Rect(0, 0, 768, 900));
    view_->setDelegate(recorder_);
  }
  void TearDown() override {
    std::weak_ptr<ui::WebView> weak = view_;
    view_.reset();
    EXPECT_TRUE(weak.expired());
    display::WebPage::uninstall();
    ui::TestDriver::reset();
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    xvfb_.stop();
  }

  bool finishes(int count) {
    return veltrin::testing::pumpUntil([&] { return recorder_->finished + int(recorder_->failures.size()) >= count; });
  }
  // Loads `url` in the view until the load ends, and tries it again while it ends as a connection the
  // stand-in refused or dropped (on a loaded machine the engine may take longer between connecting to the
  // stand-in and asking than the stand-in waits for a request): false once a load fails otherwise (its web
  // process ended, say), the tries run out, or none ends. The recorder holds what the last try did.
  bool loadsBeyondDroppedConnections(const std::string& url) {
    for (int attempt = 0; attempt < 4; ++attempt) {
      recorder_->failures.clear();
      recorder_->finished = 0;
      view_->loadRequest(net::URLRequest(*foundation::URL::parse(url)));
      if (!finishes(1)) return false;
      if (recorder_->failures.empty()) return true;
      const foundation::Error& failure = recorder_->failures[0];
      if (recorder_->failures.size() != 1 || failure.domain != net::URLError::kDomain ||
          (failure.code != net::URLError::CannotConnectToHost && failure.code != net::URLError::NetworkConnectionLost))
        return false;
    }
    return false;
  }
  // The stand-in's sign-in page for a new request token, shown in the view with its fields; false (the
  // failure added) when it does not show.
  bool showsSignInPage(const ServiceFixture& service, const std::string& query = "") {
    const std::string token = requestToken(service, "veltrinHD://handleoauth");
    if (token.empty()) {
      ADD_FAILURE() << "the stand-in gave no request token";
      return false;
    }
    signInToken_ = token;
    display::WebPage::setServiceCA(service.caPath());
    const std::string page = "https://" + service.tlsHost() + "/oauth/authorize?force_login=true" + query + "&oauth_token=" + token;
    if (!loadsBeyondDroppedConnections(page) || recorder_->finished != 1) {
      ADD_FAILURE() << "the sign-in page did not load:\n" << recorder_->describe();
      return false;
    }
    return true;
  }
  static std::string requestToken(const ServiceFixture& service, const std::string& callback);
  display::WebPage& page() { return *static_cast<display::WebPage*>(view_->engine()); }
  // The page made again after the prepared one ended is what the next view takes over, and it shows that
  // view's page (told as shown on the prepared page).
  void expectTakenOverByTheNextView(GtkWidget* remade, const std::vector<std::string>& lines);
  // The view and its page go for a new view without one: with no page of ours alive, a page is prepared again.
  void dropTheView() {
    view_ = std::make_shared<ui::WebView>(graphics::Rect(0, 0, 768, 900));
    view_->setDelegate(recorder_);
  }
  // The view at (100, 200, 500, 400) in a white window of a launched program, for a person's clicks.
  std::shared_ptr<ui::Window> showViewInWindow() {
    auto window = std::make_shared<ui::Window>();
    window->setBackgroundColor(graphics::Color::white());
    view_->setFrame(graphics::Rect(100, 200, 500, 400));
    window->addSubview(view_);
    window->makeKeyAndVisible();
    ui::Application::shared().launch();
    return window;
  }

  // A page of one text field at its top left in the window, for a person's keys under several layouts; none
  // (the failure told) without the tools that press them.
  std::shared_ptr<ui::Window> showFieldPageInWindow() {
    for (const char* tool : {"xdotool", "setxkbmap"})
      if (veltrin::testing::LoopbackProcess::findProgram(tool).empty()) {
        ADD_FAILURE() << tool << " is not installed";
        return nullptr;
      }
    auto window = showViewInWindow();
    view_->loadHTMLString("<html><body style=\"margin:0\"><input id=\"field\" type=\"text\" "
                          "style=\"position:fixed;left:0;top:0;width:400px;height:40px\"></body></html>",
                          foundation::URL::parse("file://" + foundation::Paths::resourcesDirectory() + "/"));
    return window;
  }

  // A driver thread's: what a script gives in the page; where a screen point shows in the window once the
  // page has loaded (off the window before).
  std::string scriptFromDriver(const std::string& text) {
    std::string value;
    foundation::RunLoop::performOnMain([&] { value = view_->stringByEvaluatingJavaScriptFromString(text); }, true);
    return value;
  }
  // Whether the page's document has taken every key the window handed it.
  bool keysTakenFromDriver() {
    bool owes = true;
    foundation::RunLoop::performOnMain([&] {
      auto* ledger = display::PageKeyLedger::of(page().widget());
      owes = ledger && ledger->owes();
    }, true);
    return !owes;
  }
  graphics::Point loadedPointFromDriver(display::WindowHost& host, graphics::Point screen) {
    graphics::Point at;
    bool ok = false, loaded = false;
    foundation::RunLoop::performOnMain([&] {
      ok = veltrin::testing::WindowHostProbe(host).windowPointFor(screen, &at);
      loaded = recorder_->finished > 0;
    }, true);
    return ok && loaded ? at : graphics::Point{-1, -1};
  }

  // Runs the window while `drive`, a person's hands on a thread of their own, adds what went wrong to its
  // failures (each one reported); the keyboard layout found at the start is set again before the window ends.
  void driveUnderLayouts(display::WindowHost& host, const std::function<void(std::vector<std::string>&)>& drive) {
    std::vector<std::string> failures;
    std::thread driver([&] {
      const std::string layoutBefore = veltrin::testing::runCommand("setxkbmap -query | sed -n 's/^layout: *//p'");
      drive(failures);
      veltrin::testing::runCommand("setxkbmap " + (layoutBefore.empty() ? std::string("us") : layoutBefore));
      display::WindowHost::requestQuit();
    });
    const int status = host.run();
    driver.join();
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
    EXPECT_EQ(status, 0);
    view_->removeFromSuperview();
  }

  XvfbFixture xvfb_;
  std::string signInToken_;  // the request token of the sign-in page shown last
  std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
  std::shared_ptr<OpenedURLs> opened_ = std::make_shared<OpenedURLs>();
  std::shared_ptr<ui::WebView> view_;
};

TEST_F(WebPageTest, PageFromAStringTakesImagesFromItsBaseFolderAndRunsOnlyTheOwnersScripts) {
  std::filesystem::path folder = std::filesystem::path(xvfb_.folder()) / "page";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(std::filesystem::path(foundation::Paths::resourcesDirectory()) / "mapLogo.png",
                             folder / "mapLogo.png");
  auto base = foundation::URL::parse("file://" + folder.string() + "/");
  view_->loadHTMLString("<html><body><img id=\"logo\" src=\"mapLogo.png\">"
                        "<script>document.title = 'page script ran';</script>"
                        "<p id=\"text\" onclick=\"document.title='handler ran'\">Grüße</p></body></html>",
                        base);
  ASSERT_TRUE(finishes(1)) << recorder_->describe();
  EXPECT_EQ(recorder_->finished, 1) << recorder_->describe();
  EXPECT_EQ(recorder_->started, 1);
  ASSERT_EQ(recorder_->asks.size(), 1u) << recorder_->describe();
  EXPECT_EQ(recorder_->asks[0].type, ui::WebView::Other);

  EXPECT_EQ(view_->stringByEvaluatingJavaScriptFromString("String(document.getElementById('logo').naturalWidth)"), "96");
  EXPECT_EQ(view_->stringByEvaluatingJavaScriptFromString("document.getElementById('text').textContent"), "Grüße");
  // The page's own script and handlers never ran; the owner's did.
  EXPECT_EQ(view_->stringByEvaluatingJavaScriptFromString("document.getElementById('text').click(); document.title"), "");
  EXPECT_EQ(view_->stringByEvaluatingJavaScriptFromString("undefined"), "");
  EXPECT_EQ(view_->stringByEvaluatingJavaScriptFromString("(function () { throw new Error('x'); })()"), "");
  EXPECT_EQ(view_->evaluatedScripts().size(), 5u);
}

class WebServer {
 public:
  WebServer() {
    server_.server().Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        paths_.push_back(request.path);
      }
      if (request.path == "/held") {
        // Answered once released: a load under way for as long as a test needs.
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait_for(lock, std::chrono::seconds(60), [this] { return releasedFlag_; });
      }
      if (request.path == "/file.bin") {
        response.set_header("Content-Disposition", "attachment; filename=\"file.bin\"");
        response.set_content(std::string(4096, 'x'), "application/octet-stream");
      } else if (request.path == "/moved") {
        response.set_redirect("/landed", 302);
      } else {
        response.set_content("<html><body><p id=\"where\">" + request.path + "</p></body></html>", "text/html");
      }
    });
    server_.server().Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard<std::mutex> lock(mutex_);
      paths_.push_back("POST " + request.path);
      response.set_content("<p>posted</p>", "text/html");
    });
    server_.start();
  }
  std::string url(const std::string& path) const { return server_.url(path); }
  int port() const { return server_.port(); }
  bool received(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(paths_.begin(), paths_.end(), path) != paths_.end();
  }
  // "/held" answers from now on.
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      releasedFlag_ = true;
    }
    released_.notify_all();
  }
  ~WebServer() { release(); }

 private:
  std::mutex mutex_;
  std::condition_variable released_;
  bool releasedFlag_ = false;
  std::vector<std::string> paths_;
  LoopbackServer server_;  // stopped first, while what its handlers use is still there
};

// A port on loopback that nothing listens at.
int closedLoopbackPort() {
  LoopbackServer server;
  server.start();
  return server.port();
}

// Blanks inside a tag's link address are encoded before the page loads (the engine takes such an address
// for none), and only there: a page's text, comments and other attributes that read "href='…'" stay as
// written, and so does the link after them.
TEST_F(WebPageTest, BlanksAreEncodedInsideTheLinksOfTagsAlone) {
  const struct {
    const char* name;
    const char* body;
    const char* hrefs;  // each anchor's, in order
    const char* text;   // the body's text
  } cases[] = {
      {"a tag link", "<a href = 'hash:// #tag'>t</a>", "hash://%20#tag", "t"},
      {"in capitals, double quotes", "<A HREF=\"hash:// #t\">t</A>", "hash://%20#t", "t"},
      {"blanks around the address", "<a href=' x y '>l</a>", " x%20y ", "l"},
      {"the page's text", "see href='a b' <a href='c d'>l</a>", "c%20d", "see href='a b' l"},
      {"escaped markup before a link", "&lt;a href='<a href = 'profile://farah'>@farah</a> end",
       "profile://farah", "<a href='@farah end"},
      {"another attribute's value", "<a title=\"x href='a b'\" href='c d'>l</a>", "c%20d", "l"},
      {"a comment", "<!-- href='a b' --><a href='c d'>l</a>", "c%20d", "l"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_->finished = 0;
    view_->loadHTMLString(std::string("<html><body>") + c.body + "</body></html>", std::nullopt);
    ASSERT_TRUE(finishes(1)) << recorder_->describe();
    EXPECT_EQ(view_->stringByEvaluatingJavaScriptFromString(
                  "Array.prototype.map.call(document.querySelectorAll('a'), function (a) {"
                  " return a.getAttribute('href'); }).join('|')"),
              c.hrefs);
    EXPECT_EQ(view_->stringByEvaluatingJavaScriptFromString("document.body.textContent"), c.text);
  }
}

TEST_F(WebPageTest, LinksAreAskedAsClickedARefusedLinkStaysAndAnAllowedOneLoads) {
  WebServer server;
  recorder_->refused = {"/refused"};
  view_->loadRequest(net::URLRequest(*foundation::URL::parse(server.url("/start"))));
  ASSERT_TRUE(finishes(1)) << recorder_->describe();
  ASSERT_EQ(recorder_->finished, 1) << recorder_->describe();
  std::string start = server.url("/start");
  EXPECT_EQ(view_->request()->url().absoluteString(), start);

  // Links added and followed by the owner's script, as a person's tap on them would.
  auto click = [&](const std::string& href) {
    view_->stringByEvaluatingJavaScriptFromString("var a = document.createElement('a'); a.href = '" + href +
                                                  "'; document.body.appendChild(a); a.click(); 'ok'");
  };
  click("/refused");
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return recorder_->asked("/refused", ui::WebView::LinkClicked); })) << recorder_->describe();
  click("/next");
  ASSERT_TRUE(finishes(2)) << recorder_->describe();
  EXPECT_TRUE(server.received("/next"));
  EXPECT_FALSE(server.received("/refused"));
  EXPECT_EQ(view_->request()->url().absoluteString(), server.url("/next"));
  EXPECT_TRUE(view_->canGoBack());
  EXPECT_EQ(page().currentURI(), server.url("/next"));

  // A redirect is asked as well (type other) and the view follows it.
  click("/moved");
  ASSERT_TRUE(finishes(3)) << recorder_->describe();
  EXPECT_TRUE(recorder_->asked("/moved", ui::WebView::LinkClicked));
  EXPECT_TRUE(recorder_->asked("/landed", ui::WebView::Other)) << recorder_->describe();
  EXPECT_EQ(view_->request()->url().absoluteString(), server.url("/landed"));

  // What the engine cannot show is never downloaded.
  click("/file.bin");
  ASSERT_TRUE(finishes(4)) << recorder_->describe();
  EXPECT_TRUE(server.received("/file.bin"));
  std::size_t files = 0;
  for (auto& entry : std::filesystem::recursive_directory_iterator(xvfb_.folder()))
    if (entry.path().filename() == "file.bin") ++files;
  EXPECT_EQ(files, 0u);
}

TEST_F(WebPageTest, RefreshesFramesFormsWindowsAndScriptLinksNeverGetPastTheDelegate) {
  WebServer server;
  recorder_->refused = {"/refreshed", "/framed", "/posted", "/window"};
  std::string html = "<html><head><meta http-equiv=\"refresh\" content=\"0;url=" + server.url("/refreshed") +
                     "\"></head><body><iframe src=\"" + server.url("/framed") + "\"></iframe>"
                     "<form id=\"f\" method=\"post\" action=\"" + server.url("/posted") + "\"><input name=\"q\" value=\"1\"></form>"
                     "<a id=\"w\" target=\"_blank\" href=\"" + server.url("/window") + "\">w</a>"
                     "<a id=\"j\" href=\"javascript:document.title='link ran'\">j</a>"
                     "<a id=\"own\" href=\"veltrinHD://handleoauth?x=1\">own</a></body></html>";
  view_->loadHTMLString(html, foundation::URL::parse(server.url("/")));
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] {
    return recorder_->asked("/refreshed", ui::WebView::Other) && recorder_->asked("/framed", ui::WebView::Other);
  })) << recorder_->describe();
  // Each in turn: a later navigation would replace one still waiting to be asked.
  view_->stringByEvaluatingJavaScriptFromString("document.getElementById('f').submit(); 'ok'");
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return recorder_->asked("/posted", ui::WebView::FormSubmitted); })) << recorder_->describe();
  view_->stringByEvaluatingJavaScriptFromString("document.getElementById('w').click(); 'ok'");
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return recorder_->asked("/window", ui::WebView::LinkClicked); })) << recorder_->describe();
  view_->stringByEvaluatingJavaScriptFromString("document.getElementById('j').click(); 'ok'");
  view_->stringByEvaluatingJavaScriptFromString("document.getElementById('own').click(); 'ok'");
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return !opened_->handled.empty(); })) << recorder_->describe();
  // Our own scheme went to the Application (the engine writes schemes in lower case), not into the page.
  EXPECT_EQ(opened_->handled, std::vector<std::string>{"veltrinhd://handleoauth?x=1"});
  EXPECT_TRUE(recorder_->asked("veltrinhd://handleoauth", ui::WebView::LinkClicked));
  for (const char* path : {"/refreshed", "/framed", "POST /posted", "/window"}) EXPECT_FALSE(server.received(path)) << path;
  // None of the page's own came from a person's gesture (the owner's scripts run as one).
  for (const char* path : {"/refreshed", "/framed"})
    EXPECT_TRUE(recorder_->askedByPerson(path, false)) << path << "\n" << recorder_->describe();
  EXPECT_EQ(view_->request()->url().absoluteString(), server.url("/"));
  EXPECT_NE(view_->stringByEvaluatingJavaScriptFromString("document.title"), "link ran");
}

// A page whose view lets every navigation go ahead (as the sign-in sheet's lets the service's pages) sets out by
// itself, in every way a page can, for addresses of other programs: a share, a made-up scheme, a mail with a
// file to attach, our composer with the page's text. None reaches the desktop's opener; the page stays. Our
// own addresses (the sign-in's callback among them) reach the program's URL handling however the page sets
// out for them.
TEST_F(WebPageTest, APageHandsNoAddressToTheDesktopByItselfAndOurOwnReachTheProgram) {
  veltrin::testing::LeavingOutcome outcome;
  veltrin::testing::LeavingPages pages;
  using Whose = veltrin::testing::LeavingPages::Target::Whose;
  pages.leaveEveryWay(
      *view_,
      [&](const std::string& asked) {
        return std::any_of(recorder_->asks.begin(), recorder_->asks.end(),
                           [&](const Ask& ask) { return ask.url.rfind(asked, 0) == 0; });
      },
      [&](const veltrin::testing::LeavingPages::Target& target) {
        // What the view allowed is handed over in the turn it answers.
        EXPECT_EQ(outcome.taken(), "");
        EXPECT_EQ(opened_->handled,
                  target.whose == Whose::Other ? std::vector<std::string>{} : std::vector<std::string>{target.asked});
        opened_->handled.clear();
        recorder_->asks.clear();
      });
}

// Signs the stand-in's request-token call with the demo consumer key pair.
std::string WebPageTest::requestToken(const ServiceFixture& service, const std::string& callback) {
  const std::string key = "hYiECJWNIuV5sCyCrvZJLP", secret = "pRcP2qfWjBoOpqbwNZD8UuofEiNgS6RxKEL5N8Nv7R5";
  std::string url = "https://" + service.tlsHost() + "/oauth/request_token";
  veltrin::service::ParameterList parameters = {
      {"oauth_callback", callback},      {"oauth_consumer_key", key},
      {"oauth_nonce", std::to_string(std::rand()) + "n"}, {"oauth_signature_method", "HMAC-SHA1"},
      {"oauth_timestamp", std::to_string(std::time(nullptr))}, {"oauth_version", "1.0"}};
  std::string signature = veltrin::service::OAuthSignature::sign(
      veltrin::service::OAuthSignature::baseString("POST", url, parameters), secret, "");
  parameters.push_back({"oauth_signature", signature});
  std::string header = "OAuth ";
  for (std::size_t i = 0; i < parameters.size(); ++i)
    header += (i ? ", " : "") + parameters[i].first + "=\"" + veltrin::service::PercentEncoding::encode(parameters[i].second) + "\"";
  httplib::SSLClient client("127.0.0.1", std::stoi(service.tlsHost().substr(service.tlsHost().find(':') + 1)));
  client.set_ca_cert_path(service.caPath().c_str());
  auto reply = client.Post("/oauth/request_token", httplib::Headers{{"Authorization", header}}, "",
                           "application/x-www-form-urlencoded");
  if (!reply || reply->status != 200) return {};
  std::string body = reply->body;
  std::size_t at = body.find("oauth_token=");
  if (at == std::string::npos) return {};
  at += 12;
  return body.substr(at, body.find('&', at) - at);
}

TEST_F(WebPageTest, TheStandInsSignInPageFilledInAndAllowedBringsTheVerifierToHandleURL) {
  ServiceFixture service;
  std::string error;
  ASSERT_TRUE(service.start(&error)) << error;
  ASSERT_FALSE(service.demoAccounts().empty());
  auto account = service.demoAccounts()[0];
  ASSERT_TRUE(showsSignInPage(service, "&screen_name=" + account.screenName));
  const std::string token = signInToken_;
  EXPECT_EQ(view_->stringByEvaluatingJavaScriptFromString("document.getElementById('username_or_email').value"),
            account.screenName);
  view_->stringByEvaluatingJavaScriptFromString("document.getElementById('password').value = '" + account.password +
                                                "'; document.getElementById('allow').click(); 'ok'");
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return !opened_->handled.empty(); })) << recorder_->describe();
  ASSERT_EQ(opened_->handled.size(), 1u);
  EXPECT_EQ(opened_->handled[0].rfind("veltrinhd://handleoauth?oauth_token=" + token + "&oauth_verifier=", 0), 0u)
      << opened_->handled[0];
  EXPECT_TRUE(recorder_->asked("/oauth/authorize", ui::WebView::FormSubmitted)) << recorder_->describe();
  EXPECT_TRUE(recorder_->asked("veltrinhd://handleoauth?oauth_token=", ui::WebView::Other)) << recorder_->describe();
}

// Counts the keyboard notifications the program's screens hear.
class KeyboardListener {
 public:
  KeyboardListener() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    tokens_.push_back(center.addObserver(ui::Keyboard::kWillShowNotification, nullptr,
                                         [this](const foundation::Notification&) { events += "show "; }));
    tokens_.push_back(center.addObserver(ui::Keyboard::kWillHideNotification, nullptr,
                                         [this](const foundation::Notification&) { events += "hide "; }));
  }
  ~KeyboardListener() {
    for (auto token : tokens_) foundation::NotificationCenter::defaultCenter().removeObserver(token);
  }
  std::string events;

 private:
  std::vector<foundation::NotificationCenter::Token> tokens_;
};

// The sign-in page's own fields are the engine's: their taking and giving up the focus still brings the
// keyboard up and sends it away, as the program's own fields do; its buttons do neither, and a page that
// goes with a field focused takes the keyboard with it.
TEST_F(WebPageTest, TheSignInPagesFieldsBringTheKeyboardAndSendItAway) {
  ServiceFixture service;
  std::string error;
  ASSERT_TRUE(service.start(&error)) << error;
  ASSERT_TRUE(showsSignInPage(service));
  KeyboardListener keyboard;
  struct Step {
    const char* script;
    const char* heard;  // everything heard so far
  };
  const Step steps[] = {
      {"document.getElementById('username_or_email').focus()", "show "},
      {"document.getElementById('password').focus()", "show hide show "},
      {"document.getElementById('password').blur()", "show hide show hide "},
      {"document.getElementById('allow').focus()", "show hide show hide "},
      {"document.getElementById('password').focus()", "show hide show hide show "},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.script);
    view_->stringByEvaluatingJavaScriptFromString(std::string(step.script) + "; 'done'");
    EXPECT_TRUE(veltrin::testing::pumpUntil([&] { return keyboard.events == step.heard; })) << keyboard.events;
  }
  view_->loadHTMLString("<html><body>next</body></html>", std::nullopt);
  EXPECT_TRUE(veltrin::testing::pumpUntil([&] { return keyboard.events == "show hide show hide show hide "; }))
      << keyboard.events;
}

// A person's click on the sign-in page's name field in the window brings the keyboard up.
TEST_F(WebPageTest, APersonsClickOnTheSignInPagesNameFieldBringsTheKeyboard) {
  if (veltrin::testing::LoopbackProcess::findProgram("xdotool").empty()) GTEST_FAIL() << "xdotool is not installed";
  ServiceFixture service;
  std::string error;
  ASSERT_TRUE(service.start(&error)) << error;
  auto window = showViewInWindow();
  auto& app = ui::Application::shared();
  ASSERT_TRUE(showsSignInPage(service));
  // The field large in the page's top-left corner, where the click lands.
  view_->stringByEvaluatingJavaScriptFromString(
      "document.getElementById('username_or_email').style.cssText = "
      "'position:fixed;left:0;top:0;width:300px;height:120px'; 'ok'");
  KeyboardListener keyboard;
  display::WindowHost host(app, display::DisplayOptions{});
  std::string failure;
  std::thread driver([&] {
    const graphics::Point onField{250, 260};  // on screen
    bool heard = false;
    auto aim = [&] {
      graphics::Point at;
      bool ok = false;
      foundation::RunLoop::performOnMain([&] {
        // A click takes effect once the page's widget is in the window; before, it lands on the drawn screen.
        ok = veltrin::testing::WindowHostProbe(host).windowPointFor(onField, &at) && gtk_widget_get_mapped(page().widget());
        heard = keyboard.events.find("show") != std::string::npos;
      }, true);
      return ok ? at : graphics::Point{-1, -1};
    };
    std::string id = veltrin::testing::findProgramWindow();
    graphics::Point target;
    // Bounds for a web process started cold on a loaded machine; a click the page was not ready for is made again.
    if (id.empty() || !veltrin::testing::waitUntil([&] { return (target = aim()).x >= 0; }, 120)) {
      failure = "the page did not show";
    } else if (!veltrin::testing::waitUntil([&] {
                 veltrin::testing::runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(target.x)) +
                                              " " + std::to_string(int(target.y)) + " click 1");
                 return veltrin::testing::waitUntil([&] { return aim(), heard; }, 2);
               }, 120)) {
      failure = "the click brought no keyboard";
    }
    display::WindowHost::requestQuit();
  });
  int status = host.run();
  driver.join();
  EXPECT_TRUE(failure.empty()) << failure << "\n" << keyboard.events;
  EXPECT_EQ(status, 0);
  view_->removeFromSuperview();
}

TEST_F(WebPageTest, TheStandInsCertificateFailsUnlessItChainsToTheConfiguredCA) {
  ServiceFixture service;
  std::string error;
  ASSERT_TRUE(service.start(&error)) << error;
  std::string page = "https://" + service.tlsHost() + "/oauth/authorize?oauth_token=none";
  for (const std::string& ca : {std::string(), veltrin::testing::TestCertificates::shared().caFile}) {
    SCOPED_TRACE(ca);
    display::WebPage::setServiceCA(ca);
    // A view of its own for each case: on a busy machine the engine may fail the load that follows a refused
    // certificate in the same view as cancelled, before any answer about the certificate.
    view_ = std::make_shared<ui::WebView>(graphics::Rect(0, 0, 768, 900));
    view_->setDelegate(recorder_);
    // A load failed as a dropped connection is no answer about the certificate either: such a load is tried
    // again, and the last try must be refused for its certificate.
    EXPECT_FALSE(loadsBeyondDroppedConnections(page));
    ASSERT_EQ(recorder_->failures.size(), 1u) << recorder_->describe();
    EXPECT_EQ(recorder_->failures[0].code, -1203) << recorder_->failures[0].localizedDescription();
    EXPECT_EQ(recorder_->failures[0].localizedDescription(),
              net::URLError::description(net::URLError::ServerCertificateHasUnknownRoot, "127.0.0.1"));
    EXPECT_EQ(recorder_->finished, 0);
  }
}

}  // namespace

namespace {

// Where the page's widget shows with drawn views around it: the page at (100, 100, 400, 300) in the window,
// under what each case adds after it (or around it), as the screens put tables, toolbars, alerts, sheets and
// pull headers over or beside their status pages. It shows everywhere nothing lies over it; where something
// does inside its box, the pointer goes to the drawn screen.
TEST_F(WebPageTest, ThePageShowsWhereItsViewShowsAndAroundDrawnViewsAboveIt) {
  using graphics::Rect;
  struct Case {
    const char* what;
    std::function<void(ui::Window&, ui::View& page, std::vector<std::shared_ptr<ui::View>>& added)> build;
    std::vector<Rect> parts;    // none: hidden
    std::vector<Rect> covered;  // where the pointer goes to the drawn screen instead
  };
  auto above = [](Rect frame) {
    return [frame](ui::Window& window, ui::View&, std::vector<std::shared_ptr<ui::View>>& added) {
      auto view = std::make_shared<ui::Label>(frame);
      window.addSubview(view);
      added.push_back(view);
    };
  };
  const Rect whole(100, 100, 400, 300);
  std::vector<std::shared_ptr<ui::ViewController>> sheets;  // kept while their case is placed
  std::vector<std::shared_ptr<ui::Popover>> popovers;
  std::vector<std::shared_ptr<ui::ActionSheet>> actionSheets;
  const Case cases[] = {
      {"alone", [](ui::Window&, ui::View&, auto&) {}, {whole}, {}},
      {"under a clear container", [](ui::Window& window, ui::View&, auto& added) {
         auto container = std::make_shared<ui::View>(Rect(0, 0, 1024, 768));
         window.addSubview(container);
         added.push_back(container);
       }, {whole}, {}},
      {"a toolbar across its lower part", above(Rect(0, 350, 1024, 44)),
       {Rect(100, 100, 400, 250), Rect(100, 394, 400, 6)}, {Rect(100, 350, 400, 44)}},
      {"a table slid up over its lower part", above(Rect(0, 300, 1024, 468)), {Rect(100, 100, 400, 200)}, {}},
      {"a strip along its left edge", above(Rect(0, 0, 150, 768)), {Rect(150, 100, 350, 300)}, {}},
      {"a panel over a corner", above(Rect(450, 350, 200, 100)),
       {Rect(100, 100, 400, 250), Rect(100, 350, 350, 50)}, {Rect(450, 350, 50, 50)}},
      {"a panel in its middle", above(Rect(200, 150, 250, 100)),
       {Rect(100, 100, 400, 50), Rect(100, 150, 100, 100), Rect(450, 150, 50, 100), Rect(100, 250, 400, 150)},
       {Rect(200, 150, 250, 100)}},
      {"a sheet over the middle of its left edge", above(Rect(50, 200, 272, 120)),
       {Rect(100, 100, 400, 100), Rect(322, 200, 178, 120), Rect(100, 320, 400, 80)}, {Rect(100, 200, 222, 120)}},
      {"a panel beside it", above(Rect(600, 500, 100, 50)), {whole}, {}},
      {"a panel over all of it", above(Rect(50, 50, 600, 500)), {}, {}},
      {"a clipped pull header of a table below it", [](ui::Window& window, ui::View&, auto& added) {
         auto table = std::make_shared<ui::ScrollView>(Rect(0, 420, 1024, 348));
         table->addSubview(std::make_shared<ui::Label>(Rect(0, -348, 1024, 348)));
         window.addSubview(table);
         added.push_back(table);
       }, {whole}, {}},
      {"inside a pane that clips it", [](ui::Window& window, ui::View& page, auto& added) {
         auto pane = std::make_shared<ui::View>(Rect(0, 0, 1024, 250));
         pane->setClipsToBounds(true);
         window.addSubview(pane);
         pane->addSubview(page.sharedAs<ui::View>());
         added.push_back(pane);
       }, {Rect(100, 100, 400, 150)}, {}},
      {"hidden", [](ui::Window&, ui::View& page, auto&) { page.setHidden(true); }, {}, {}},
      // A form sheet dims the screen under it: the page still shows beside the sheet, but takes no pointer.
      {"beside a form sheet over its lower right", [&sheets](ui::Window& window, ui::View&, auto& added) {
         auto root = std::make_shared<ui::ViewController>();
         root->setView(std::make_shared<ui::View>(Rect(0, 0, 1, 1)));
         window.addSubview(root->view());
         auto sheet = std::make_shared<ui::ViewController>();
         sheet->setView(std::make_shared<ui::View>());
         sheet->view()->setBackgroundColor(graphics::Color::white());
         sheet->setModalPresentationStyle(ui::ViewController::FormSheet);
         root->presentModalViewController(sheet, false);
         ASSERT_EQ(sheet->view()->frame(), Rect(114, 212, 540, 620));
         sheets.push_back(root);
         added.push_back(root->view());
         added.push_back(sheet->view());
       }, {Rect(100, 100, 400, 112), Rect(100, 212, 14, 188)}, {whole}},
      // A press beside a popover or an action sheet only closes it: the page beside one takes no pointer.
      {"beside a popover", [&popovers](ui::Window& window, ui::View&, auto& added) {
         auto content = std::make_shared<ui::ViewController>();
         content->setView(std::make_shared<ui::View>());
         auto popover = std::make_shared<ui::Popover>(content);
         popover->setPopoverContentSize({200, 200});
         popover->presentPopoverFromRect(Rect(600, 800, 5, 5), &window, ui::Popover::ArrowRight, false);
         ASSERT_TRUE(popover->isPopoverVisible());
         popovers.push_back(popover);
         added.push_back(popover->containerView());
       }, {whole}, {whole}},
      {"beside an action sheet", [&actionSheets](ui::Window& window, ui::View&, auto& added) {
         auto sheet = std::make_shared<ui::ActionSheet>("", std::weak_ptr<ui::ActionSheetDelegate>(), "Cancel", "",
                                                        std::vector<std::string>{"Copy"});
         sheet->showFromRect(Rect(600, 800, 5, 5), &window, false);
         ASSERT_TRUE(sheet->isVisible());
         actionSheets.push_back(sheet);
         added.push_back(sheet);
       }, {whole}, {whole}},
  };
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(graphics::Color::white());
  window->makeKeyAndVisible();
  view_->setFrame(whole);
  view_->loadHTMLString("<p>page</p>", std::nullopt);
  GtkWidget* overlay = g_object_ref_sink(gtk_overlay_new());
  {
    display::EngineViews engines(overlay);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      window->addSubview(view_);
      std::vector<std::shared_ptr<ui::View>> added;
      c.build(*window, *view_, added);
      engines.place(1, 0, 0);
      EXPECT_EQ(engines.shownParts(page().widget()), c.parts);
      EXPECT_EQ(engines.shownArea(page().widget()), display::UncoveredParts::bounds(c.parts));
      EXPECT_EQ(engines.shownCount(), c.parts.empty() ? 0u : 1u);
      EXPECT_EQ(display::CoverInput::covered(engines.coverInput()), c.covered);
      for (auto& view : added) view->removeFromSuperview();
      view_->setHidden(false);
    }
    for (auto& popover : popovers) popover->dismissPopoverAnimated(false);
    for (auto& sheet : actionSheets) sheet->dismissWithClickedButtonIndex(-1, false);
    // The screen drawn at twice its size from (10, 20): the widget follows.
    window->addSubview(view_);
    engines.place(2, 10, 20);
    EXPECT_EQ(engines.shownArea(page().widget()), Rect(210, 220, 800, 600));
    // Turned sideways, the window's views lie across its upright frame: a page beyond the upright width
    // (the home screen's pane in landscape) still shows.
    const Rect upright = window->frame();
    window->setInterfaceOrientation(3);
    view_->setFrame(Rect(upright.width() + 10, 100, 200, upright.width() - 200));
    engines.place(1, 0, 0);
    EXPECT_EQ(engines.shownArea(page().widget()), view_->frame());
    window->setInterfaceOrientation(1);
  }
  view_->removeFromSuperview();
  g_object_unref(overlay);
}

// A sheet over the middle of a page's left edge, as a row's sheet opens over the home screen's pane, in a
// real window: the page shows above and below it from its left edge on, the sheet shows where it lies, a
// click on the sheet is the sheet's and a click on the page beside or above it is the page's.
TEST_F(WebPageTest, ASheetOverThePagesLeftEdgeShowsAndTakesItsClicksAndThePageShowsAroundIt) {
  if (veltrin::testing::LoopbackProcess::findProgram("xdotool").empty()) GTEST_FAIL() << "xdotool is not installed";
  constexpr std::uint32_t kAbove = 0x3F8F5A, kUnder = 0x8F3F5A, kBelow = 0x3F5A8F, kSheet = 0xE6991A;
  WebServer server;
  recorder_->refused = {"/above", "/under", "/below"};
  auto window = showViewInWindow();  // the page at (100, 200, 500, 400)
  auto band = [](const char* href, int height, std::uint32_t colour) {
    char style[128];
    std::snprintf(style, sizeof style, "display:block;height:%dpx;background:#%06X;color:#000;font:20px sans-serif",
                  height, unsigned(colour));
    return std::string("<a href='") + href + "' style='" + style + "'>Start of the line " + href + "</a>";
  };
  view_->loadHTMLString("<html><body style='margin:0'>" + band("/above", 150, kAbove) + band("/under", 100, kUnder) +
                            band("/below", 150, kBelow) + "</body></html>",
                        foundation::URL::parse(server.url("/")));
  // The sheet lies over the middle band's left part and reaches past the page's left edge.
  auto sheet = std::make_shared<ui::Button>(graphics::Rect(50, 350, 272, 100));
  sheet->setBackgroundColor(graphics::Color(0xE6 / 255.0, 0x99 / 255.0, 0x1A / 255.0));
  std::atomic<int> sheetTaps{0};
  sheet->addTarget(std::weak_ptr<void>(), [&](ui::Control&) { ++sheetTaps; }, ui::Control::TouchUpInside);
  window->addSubview(sheet);

  auto& app = ui::Application::shared();
  display::WindowHost host(app, display::DisplayOptions{});
  std::string failure;
  std::thread driver([&] {
    using veltrin::testing::waitUntil;
    std::string id = veltrin::testing::findProgramWindow();
    auto aim = [&](graphics::Point screen) { return veltrin::testing::windowPointOf(host, screen); };
    // Whether the 24 × 16 pixels from a screen point are all (nearly) one colour; what they are otherwise.
    std::string seen;
    auto shows = [&](graphics::Point screen, std::uint32_t colour) {
      graphics::Point at = aim(screen);
      auto pixels = veltrin::testing::windowPixels(id, int(at.x), int(at.y), 24, 16);
      auto near = [colour](std::uint32_t p) { return veltrin::testing::nearColour(p, colour); };
      char text[64];
      std::snprintf(text, sizeof text, "%06X", pixels.empty() ? 0u : unsigned(pixels[pixels.size() / 2]));
      seen = text;
      return !pixels.empty() && std::all_of(pixels.begin(), pixels.end(), near);
    };
    // The recorder is the main thread's.
    auto asked = [&](const char* href) {
      bool was = false;
      foundation::RunLoop::performOnMain([&] { was = recorder_->asked(href, ui::WebView::LinkClicked); }, true);
      return was;
    };
    auto click = [&](graphics::Point screen) {
      graphics::Point at = aim(screen);
      veltrin::testing::runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(at.x)) + " " +
                                   std::to_string(int(at.y)) + " click 1");
    };
    struct Look {
      const char* what;
      graphics::Point at;  // on screen, below the bands' text
      std::uint32_t colour;
    };
    const Look looks[] = {
        {"the page above the sheet, at its left edge", {104, 320}, kAbove},
        {"the page below the sheet, at its left edge", {104, 560}, kBelow},
        {"the page beside the sheet", {400, 420}, kUnder},
        {"the sheet over the page", {150, 420}, kSheet},
        {"the sheet beside the page", {60, 420}, kSheet},
    };
    if (id.empty() || !waitUntil([&] { return aim({0, 0}).x >= 0; }, 60)) {
      failure = "the window did not show";
    } else {
      for (const Look& look : looks)
        if (!waitUntil([&] { return shows(look.at, look.colour); }, 60))
          failure += std::string(look.what) + " does not show (" + seen + ")\n";
    }
    if (failure.empty()) {
      // The sheet's click first: had it reached the page, the page would ask about its link before the next.
      bool tapped = waitUntil([&] {
        click({150, 420});
        return waitUntil([&] { return sheetTaps.load() > 0; }, 2);
      }, 30);
      if (!tapped) failure += "the sheet did not take its click\n";
      const std::pair<graphics::Point, const char*> pageClicks[] = {{{150, 300}, "/above"}, {{400, 420}, "/under"}};
      for (const auto& [at, href] : pageClicks) {
        // The engine may take a moment to lay the page out under the pointer: click until it asks.
        bool reached = waitUntil([&] {
          click(at);
          return waitUntil([&] { return asked(href); }, 2);
        }, 60);
        if (!reached) failure += std::string("the click on ") + href + " did not reach the page\n";
        if (std::string(href) == "/above" && asked("/under"))
          failure += "the sheet's click reached the page below it\n";
      }
    }
    foundation::RunLoop::performOnMain([] { display::WindowHost::requestQuit(); }, false);
  });
  EXPECT_EQ(host.run(), 0);
  driver.join();
  EXPECT_TRUE(failure.empty()) << failure << recorder_->describe();
  sheet->removeFromSuperview();
  view_->removeFromSuperview();
}

// The page is drawn at the window's scale, as the rows and bars around it are: a block 200 CSS pixels wide
// spans 200 pixels per point of the screen in a small window and in a large one, and a page loaded after
// the resize keeps that scale.
TEST_F(WebPageTest, ThePageIsDrawnAtTheWindowsScaleAndKeepsItAfterAResize) {
  if (veltrin::testing::LoopbackProcess::findProgram("xdotool").empty()) GTEST_FAIL() << "xdotool is not installed";
  constexpr std::uint32_t kFirst = 0x3F8F5A, kSecond = 0x8F3F5A;
  auto window = showViewInWindow();  // the page at (100, 200, 500, 400)
  auto block = [](std::uint32_t colour) {
    char page[256];
    std::snprintf(page, sizeof page,
                  "<html><body style='margin:0;background:#fff'><div style='width:200px;height:100px;background:#%06X'>"
                  "</div></body></html>",
                  unsigned(colour));
    return std::string(page);
  };
  view_->loadHTMLString(block(kFirst), std::nullopt);
  display::WindowHost host(ui::Application::shared(), display::DisplayOptions{});
  std::string failure;
  std::thread driver([&] {
    using veltrin::testing::waitUntil;
    using veltrin::testing::windowPointOf;
    std::string id = veltrin::testing::findProgramWindow();
    // How many pixels of `colour` the window shows along the page's row 50 (in the block's middle), and the
    // window's pixels per point there.
    auto drawnWidth = [&](std::uint32_t colour, double* perPoint) {
      graphics::Point left = windowPointOf(host, {100, 250}), right = windowPointOf(host, {500, 250});
      *perPoint = (right.x - left.x) / 400;
      auto row = veltrin::testing::windowPixels(id, int(left.x), int(left.y), int(right.x - left.x), 1);
      return int(std::count_if(row.begin(), row.end(),
                               [colour](std::uint32_t p) { return veltrin::testing::nearColour(p, colour); }));
    };
    struct Size {
      int width, height;
      bool larger;  // than the screen's 1024 × 768 points
    };
    const Size sizes[] = {{800, 600, false}, {1270, 1060, true}};
    std::uint32_t shown = kFirst;
    if (id.empty() || !waitUntil([&] { return windowPointOf(host, {0, 0}).x >= 0; }, 60)) failure = "the window did not show";
    for (const Size& size : sizes) {
      if (!failure.empty()) break;
      veltrin::testing::runCommand("xdotool windowsize " + id + " " + std::to_string(size.width) + " " +
                                   std::to_string(size.height));
      // The page shown when the window took its size, then one loaded at that size.
      for (int load = 0; load < 2; ++load) {
        if (load == 1) {
          shown = shown == kFirst ? kSecond : kFirst;
          foundation::RunLoop::performOnMain([&] { view_->loadHTMLString(block(shown), std::nullopt); }, true);
        }
        const std::uint32_t colour = shown;
        double perPoint = 0;
        int width = 0;
        int expected = 0;
        bool drawn = waitUntil([&] {
          width = drawnWidth(colour, &perPoint);
          expected = int(std::lround(200 * perPoint));
          return (size.larger ? perPoint > 1.02 : perPoint < 0.9) && std::abs(width - expected) <= 2;
        }, 60);
        if (!drawn)
          failure += "at " + std::to_string(size.width) + "x" + std::to_string(size.height) + " the " +
                     (load == 0 ? "page shown" : "page loaded") + "'s block is " + std::to_string(width) +
                     " pixels wide, not " + std::to_string(expected) + " (" + std::to_string(perPoint) + " per point)\n";
      }
    }
    foundation::RunLoop::performOnMain([] { display::WindowHost::requestQuit(); }, false);
  });
  EXPECT_EQ(host.run(), 0);
  driver.join();
  EXPECT_TRUE(failure.empty()) << failure << recorder_->describe();
  view_->removeFromSuperview();
}

// A person's clicks on links in the window, each asked as a clicked link with its address: a plain one, and
// one written with a blank inside (as the status pages write their tag links), which the engine would
// otherwise take for no address at all. Both are refused, and the page stays.
TEST_F(WebPageTest, APersonsClickOnALinkInTheWindowIsAskedAsAClickedLinkAndRefusedStays) {
  if (veltrin::testing::LoopbackProcess::findProgram("xdotool").empty()) GTEST_FAIL() << "xdotool is not installed";
  struct Link {
    const char* href;
    graphics::Point at;  // on screen
    const char* asked;   // the address the view is asked about
  };
  const Link links[] = {{"/refused", {350, 300}, "/refused"}, {"hash:// #tag", {350, 500}, "hash://%20#tag"}};
  WebServer server;
  recorder_->refused = {"/refused", "hash:"};
  auto window = showViewInWindow();
  auto& app = ui::Application::shared();
  std::string page = "<html><body style=\"margin:0\">";
  for (const Link& link : links)
    page += std::string("<a href='") + link.href + "' style=\"display:block;height:200px;background:#3f8f5a\">link</a>";
  view_->loadHTMLString(page + "</body></html>", foundation::URL::parse(server.url("/")));
  display::WindowHost host(app, display::DisplayOptions{});
  std::atomic<bool> loaded{false};
  std::string failure;
  std::thread driver([&] {
    auto aim = [&](graphics::Point screen) {
      graphics::Point at;
      bool ok = false;
      foundation::RunLoop::performOnMain([&] {
        ok = veltrin::testing::WindowHostProbe(host).windowPointFor(screen, &at);
        loaded = recorder_->finished > 0;
      }, true);
      return ok && loaded ? at : graphics::Point{-1, -1};
    };
    std::string id = veltrin::testing::findProgramWindow();
    for (const Link& link : links) {
      graphics::Point target;
      if (id.empty() || !veltrin::testing::waitUntil([&] { return (target = aim(link.at)).x >= 0; }, 60)) {
        failure = "the page did not show";
        break;
      }
      // The engine may take a moment to lay the page out under the pointer: click until it asks about this
      // link (a loaded machine may still be asking about a second click on the one before).
      auto askedAbout = [&] {
        bool yes = false;
        foundation::RunLoop::performOnMain([&] { yes = recorder_->asked(link.asked, ui::WebView::LinkClicked); }, true);
        return yes;
      };
      bool asked = veltrin::testing::waitUntil([&] {
        veltrin::testing::runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(target.x)) + " " +
                                     std::to_string(int(target.y)) + " click 1");
        return veltrin::testing::waitUntil(askedAbout, 2);
      }, 60);
      if (!asked) failure += std::string("the click on ") + link.href + " was not asked about\n";
    }
    display::WindowHost::requestQuit();
  });
  int status = host.run();
  driver.join();
  EXPECT_TRUE(failure.empty()) << failure << "\n" << recorder_->describe();
  EXPECT_EQ(status, 0);
  for (const Link& link : links) {
    EXPECT_TRUE(recorder_->asked(link.asked, ui::WebView::LinkClicked)) << link.href << "\n" << recorder_->describe();
    // The engine tells a person's click from a script's.
    EXPECT_TRUE(recorder_->askedByPerson(link.asked, true)) << link.href << "\n" << recorder_->describe();
  }
  EXPECT_FALSE(server.received("/refused"));
  EXPECT_EQ(view_->request()->url().absoluteString(), server.url("/"));
  view_->removeFromSuperview();
}

// Typed at xdotool's fastest and followed at once by a click on another field, a name stays whole in its own
// field even when the page takes each key slowly (here 0.7 s a key, as a loaded machine or a cold web process
// may): the click waits while the page is still taking keys, however long that runs.
TEST_F(WebPageTest, KeysAPageTakesSlowlyAreNotOvertakenByAClickOnAnotherField) {
  if (veltrin::testing::LoopbackProcess::findProgram("xdotool").empty()) GTEST_FAIL() << "xdotool is not installed";
  WebServer server;
  auto window = showViewInWindow();
  auto& app = ui::Application::shared();
  view_->loadHTMLString("<html><body style=\"margin:0\">"
                        "<input id=\"first\" style=\"position:fixed;left:0;top:0;width:400px;height:100px\">"
                        "<input id=\"second\" style=\"position:fixed;left:0;top:200px;width:400px;height:100px\">"
                        "</body></html>",
                        foundation::URL::parse(server.url("/")));
  const std::string typed = "abcdef", typedAfter = "XY";
  display::WindowHost host(app, display::DisplayOptions{});
  std::string failure, fields;
  std::thread driver([&] {
    auto script = [&](const std::string& text) { return scriptFromDriver(text); };
    auto aim = [&](graphics::Point screen) { return loadedPointFromDriver(host, screen); };
    auto xdotool = [&](const std::string& id, graphics::Point at, const std::string& then) {
      veltrin::testing::runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(at.x)) + " " +
                                   std::to_string(int(at.y)) + " click 1" + then);
    };
    std::string id = veltrin::testing::findProgramWindow();
    graphics::Point first, second;
    if (id.empty() || !veltrin::testing::waitUntil([&] { return (first = aim({300, 250})).x >= 0; }, 60)) {
      failure = "the page did not show";
    } else if (!veltrin::testing::waitUntil([&] {
                 xdotool(id, first, "");
                 return veltrin::testing::waitUntil([&] { return script("document.activeElement.id") == "first"; }, 2);
               }, 60)) {
      failure = "the first field never took the focus";
    } else {
      second = aim({300, 450});
      script("document.addEventListener('keydown', function () {"
             "  var end = Date.now() + 700; while (Date.now() < end) {}"
             "}, true); 'slow'");
      veltrin::testing::runCommand("xdotool type --delay 0 -- " + typed);
      xdotool(id, second, " type --delay 0 -- " + typedAfter);
      const std::string both = "document.getElementById('first').value + '|' + document.getElementById('second').value";
      veltrin::testing::waitUntil([&] { return (fields = script(both)).size() >= typed.size() + typedAfter.size() + 1; }, 60);
    }
    display::WindowHost::requestQuit();
  });
  int status = host.run();
  driver.join();
  EXPECT_TRUE(failure.empty()) << failure << "\n" << recorder_->describe();
  EXPECT_EQ(fields, typed + "|" + typedAfter);
  EXPECT_EQ(status, 0);
  view_->removeFromSuperview();
}

// A selection made with Ctrl+A in any kind of text input of a page of the program's own is what Ctrl+C puts
// on the desktop's clipboard, pressed by the keys' places under the us and ru layouts: email and number
// inputs too, which have no selection offsets. Another program's text goes on the clipboard before each
// copy, so a copy that does nothing shows; the clipboard is read as another program reads it (xclip).
TEST_F(WebPageTest, ASelectionInEveryKindOfPageInputIsCopiedUnderUsAndRu) {
  for (const char* tool : {"xdotool", "xclip", "setxkbmap"})
    if (veltrin::testing::LoopbackProcess::findProgram(tool).empty()) GTEST_FAIL() << tool << " is not installed";
  struct Input {
    const char* kind;  // the input's type (its id too), or "textarea"
    const char* value;
  };
  const Input inputs[] = {
      {"text", "plain words"},      {"search", "searched words"},      {"url", "https://example.org/a/path"},
      {"tel", "+1 555 0100"},       {"email", "someone@example.org"}, {"number", "12345"},
      {"textarea", "a longer text"},
  };
  // A layout and the keysyms its keys type at the places of A and C on a US keyboard.
  struct Layout {
    const char *name, *a, *c;
  };
  const Layout layouts[] = {{"us", "a", "c"}, {"ru", "Cyrillic_ef", "Cyrillic_es"}};
  constexpr double kRowHeight = 55;
  std::string page = "<html><body style=\"margin:0\">";
  for (size_t row = 0; row < std::size(inputs); ++row) {
    const std::string kind = inputs[row].kind, value = inputs[row].value;
    const std::string style = " style=\"position:fixed;left:0;top:" + std::to_string(int(row * kRowHeight)) +
                              "px;width:400px;height:40px\"";
    page += kind == "textarea" ? "<textarea id=\"textarea\"" + style + ">" + value + "</textarea>"
                               : "<input id=\"" + kind + "\" type=\"" + kind + "\" value=\"" + value + "\"" + style + ">";
  }
  auto window = showViewInWindow();
  view_->loadHTMLString(page + "</body></html>",
                        foundation::URL::parse("file://" + foundation::Paths::resourcesDirectory() + "/"));
  display::WindowHost host(ui::Application::shared(), display::DisplayOptions{});
  using veltrin::testing::runCommand;
  using veltrin::testing::waitUntil;
  const auto clipboard = &veltrin::testing::desktopClipboard;
  driveUnderLayouts(host, [&](std::vector<std::string>& failures) {
    auto script = [&](const std::string& text) { return scriptFromDriver(text); };
    auto aim = [&](graphics::Point screen) { return loadedPointFromDriver(host, screen); };
    // What the focused field has selected: by its offsets, else (an email or number input has none) the
    // document's selection.
    const std::string selected =
        "(function () { var e = document.activeElement, start = null;"
        " try { start = e.selectionStart; } catch (error) {}"
        " return typeof start === 'number' ? e.value.substring(start, e.selectionEnd) : String(window.getSelection()); })()";
    const std::string id = veltrin::testing::findProgramWindow();
    const bool shown = !id.empty() && waitUntil([&] { return aim({300, 220}).x >= 0; }, 60);
    if (!shown) failures.push_back("the page did not show");
    for (const Layout& layout : shown ? layouts : std::span<const Layout>()) {
      runCommand(std::string("setxkbmap ") + layout.name);
      for (size_t row = 0; row < std::size(inputs); ++row) {
        const Input& input = inputs[row];
        const std::string where = std::string(layout.name) + ", " + input.kind + ": ";
        if (!veltrin::testing::othersOnClipboard()) {
          failures.push_back(where + "xclip could not take the clipboard");
          break;
        }
        const graphics::Point at = aim({300, 200 + row * kRowHeight + 20});
        if (!waitUntil([&] {
              runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(at.x)) + " " +
                         std::to_string(int(at.y)) + " click 1");
              return waitUntil([&] { return script("document.activeElement.id") == input.kind; }, 2);
            }, 60)) {
          failures.push_back(where + "the field never took the focus");
          continue;
        }
        runCommand("xdotool windowfocus " + id + " key --delay 40 ctrl+" + layout.a);
        if (!waitUntil([&] { return script(selected) == input.value; }, 30)) {
          failures.push_back(where + "Ctrl+A selected '" + script(selected) + "'");
          continue;
        }
        runCommand(std::string("xdotool key --delay 40 ctrl+") + layout.c);
        std::string held;
        if (!waitUntil([&] { return (held = clipboard()) == input.value; }, 20))
          failures.push_back(where + "Ctrl+C left '" + held + "' on the clipboard");
      }
    }
  });
}

// Undo and redo in every kind of page input under every layout: Ctrl+Z takes back the typing, Ctrl+Shift+Z
// and Ctrl+Y bring it back and never undo; Ctrl with a Latin letter outside ASCII at the place of Z, X, C or R
// (de neo, de dvorak, tr f) over the field's whole text does nothing: End then ends the selection and a digit
// goes after the text, and the desktop's clipboard keeps another program's words. Then key events a script of
// the page makes, for every key the page's guard knows (by letter and by place), are acted on by no one: the
// selection, the text and the clipboard stay, and a person's Ctrl+C copies just what was selected.
TEST_F(WebPageTest, UndoRedoAndLatinLettersInEveryKindOfPageInputUnderEveryLayoutAndNoneForAScriptsKeys) {
  for (const char* tool : {"xdotool", "xclip", "setxkbmap"})
    if (veltrin::testing::LoopbackProcess::findProgram(tool).empty()) GTEST_FAIL() << tool << " is not installed";
  const char* inputs[] = {"text", "search", "textarea", "editable"};
  constexpr double kRowHeight = 55;
  std::string page = "<html><body style=\"margin:0\">";
  for (size_t row = 0; row < std::size(inputs); ++row) {
    const std::string kind = inputs[row];
    const std::string style = " style=\"position:fixed;left:0;top:" + std::to_string(int(row * kRowHeight)) +
                              "px;width:400px;height:40px;border:1px solid gray\"";
    page += kind == "textarea"   ? "<textarea id=\"textarea\"" + style + "></textarea>"
            : kind == "editable" ? "<div id=\"editable\" contenteditable=\"true\"" + style + "></div>"
                                 : "<input id=\"" + kind + "\" type=\"" + kind + "\"" + style + ">";
  }
  auto window = showViewInWindow();
  view_->loadHTMLString(page + "</body></html>",
                        foundation::URL::parse("file://" + foundation::Paths::resourcesDirectory() + "/"));
  display::WindowHost host(ui::Application::shared(), display::DisplayOptions{});
  using veltrin::testing::runCommand;
  using veltrin::testing::waitUntil;
  const auto clipboard = &veltrin::testing::desktopClipboard;
  using veltrin::testing::othersOnClipboard;
  driveUnderLayouts(host, [&](std::vector<std::string>& failures) {
    auto script = [&](const std::string& text) { return scriptFromDriver(text); };
    auto aim = [&](graphics::Point screen) { return loadedPointFromDriver(host, screen); };
    const std::string text =
        "(function () { var e = document.activeElement;"
        " return e.localName === 'div' ? e.textContent : e.value; })()";
    const std::string empty =
        "(function () { var e = document.activeElement;"
        " if (e.localName === 'div') e.textContent = ''; else e.value = ''; return ''; })()";
    const std::string id = veltrin::testing::findProgramWindow();
    const bool shown = !id.empty() && waitUntil([&] { return aim({300, 220}).x >= 0; }, 60);
    if (!shown) failures.push_back("the page did not show");
    auto key = [&](const std::string& keys) { runCommand("xdotool key --delay 40 " + keys); };
    auto focus = [&](size_t row) {
      const graphics::Point at = aim({300, 200 + row * kRowHeight + 20});
      return waitUntil([&] {
        runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) +
                   " click 1");
        return waitUntil([&] { return script("document.activeElement.id") == inputs[row]; }, 2);
      }, 60);
    };
    for (const auto& layout : shown ? veltrin::testing::keyboardLayouts() : std::vector<veltrin::testing::KeyboardLayout>()) {
      runCommand(std::string("setxkbmap ") + layout.name);
      const std::string z = layout.z, y = layout.y;
      for (size_t row = 0; row < std::size(inputs); ++row) {
        const std::string where = std::string(layout.name) + ", " + inputs[row] + ": ";
        if (!focus(row)) {
          failures.push_back(where + "the field never took the focus");
          continue;
        }
        // Emptied from a script, so that the typing is the one step to take back.
        script(empty);
        runCommand("xdotool windowfocus " + id + " key --delay 40 1 2");
        if (!waitUntil([&] { return script(text) == "12"; }, 30)) {
          failures.push_back(where + "typing gave '" + script(text) + "'");
          continue;
        }
        const std::pair<std::string, std::string> rows[] = {
            {"ctrl+" + z, ""}, {"ctrl+shift+" + z, "12"}, {"ctrl+" + z, ""}, {"ctrl+" + y, "12"},
        };
        for (const auto& [keys, after] : rows) {
          key(keys);
          if (!waitUntil([&] { return script(text) == after; }, 30))
            failures.push_back(where + keys + " left '" + script(text) + "', not '" + after + "'");
        }
        std::string expected = script(text);
        for (const auto& atAShortcutsPlace : layout.notShortcuts) {
          const char* letter = atAShortcutsPlace.keysym;
          if (!othersOnClipboard()) {
            failures.push_back("xclip could not take the clipboard");
            break;
          }
          key(std::string("ctrl+") + layout.a + " ctrl+" + letter + " End 5");
          expected += "5";
          if (!waitUntil([&] { return script(text) == expected; }, 30))
            failures.push_back(where + "Ctrl+" + letter + " left '" + script(text) + "', not '" + expected + "'");
          if (clipboard() != veltrin::testing::kOthersClipboardText) failures.push_back(where + "Ctrl+" + letter + " put '" + clipboard() + "' on the clipboard");
          expected = script(text);
        }
      }
    }
    // A script's keys: the text field holds typed words with their first three letters selected.
    runCommand("setxkbmap us");
    if (shown && focus(0) && othersOnClipboard()) {
      script(empty);
      key("a b c d e f");
      if (!waitUntil([&] { return script(text) == "abcdef"; }, 30)) failures.push_back("typing gave '" + script(text) + "'");
      script("document.activeElement.setSelectionRange(0, 3)");
      struct Made {
        const char *key, *code;
        bool shift;
      };
      const Made made[] = {
          {"z", "KeyZ", false},  {"я", "KeyZ", false}, {"z", "KeyZ", true},  {"я", "KeyZ", true},  {"y", "KeyY", false},
          {"н", "KeyY", false}, {"ф", "KeyA", false}, {"с", "KeyC", false}, {"ч", "KeyX", false}, {"м", "KeyV", false},
      };
      for (const Made& event : made)
        script(std::string("document.activeElement.dispatchEvent(new KeyboardEvent('keydown', {key: '") + event.key +
               "', code: '" + event.code + "', ctrlKey: true, shiftKey: " + (event.shift ? "true" : "false") +
               ", bubbles: true, cancelable: true}))");
      key("ctrl+c");
      std::string held;
      if (!waitUntil([&] { return (held = clipboard()) == "abc"; }, 30))
        failures.push_back("after a script's keys, a person's Ctrl+C put '" + held + "' on the clipboard");
      if (script(text) != "abcdef") failures.push_back("a script's keys left '" + script(text) + "' in the field");
    } else if (shown) {
      failures.push_back("the text field did not take the focus for a script's keys");
    }
  });
}

// Ctrl+R while a page's field is being edited turns the device under every layout (by the R key's place where
// the layout types no Latin letters), as it does from the drawn screen; the field keeps its text and the
// keyboard, and takes the digit typed after each turn. Ctrl with a Latin letter outside ASCII at R's place
// turns nothing.
TEST_F(WebPageTest, ControlRTurnsTheDeviceFromAPagesFieldUnderEveryLayout) {
  auto window = showFieldPageInWindow();
  if (!window) return;
  display::WindowHost host(ui::Application::shared(), display::DisplayOptions{});
  using veltrin::testing::runCommand;
  using veltrin::testing::waitUntil;
  driveUnderLayouts(host, [&](std::vector<std::string>& failures) {
    auto script = [&](const std::string& text) { return scriptFromDriver(text); };
    auto orientation = [] {
      int now = 0;
      foundation::RunLoop::performOnMain([&] { now = ui::Device::current().orientation(); }, true);
      return now;
    };
    const std::string id = veltrin::testing::findProgramWindow();
    graphics::Point at{-1, -1};
    const bool shown = !id.empty() && waitUntil([&] { return (at = loadedPointFromDriver(host, {300, 220})).x >= 0; }, 60);
    const bool editing = shown && waitUntil([&] {
      runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(at.x)) + " " + std::to_string(int(at.y)) +
                 " click 1");
      return waitUntil([&] { return script("document.activeElement.id") == "field"; }, 2);
    }, 60);
    if (!editing) failures.push_back("the page's field never took the keyboard");
    std::string expected;
    for (const auto& layout : editing ? veltrin::testing::keyboardLayouts() : std::vector<veltrin::testing::KeyboardLayout>()) {
      runCommand(std::string("setxkbmap ") + layout.name);
      const std::string where = std::string(layout.name) + ": ";
      const int before = orientation();
      runCommand(std::string("xdotool key --delay 40 ctrl+") + layout.r + " 5");
      expected += "5";
      if (!waitUntil([&] { return orientation() != before; }, 30)) failures.push_back(where + "Ctrl+R did not turn the device");
      if (!waitUntil([&] { return script("document.activeElement.id + ':' + document.activeElement.value") == "field:" + expected; }, 30))
        failures.push_back(where + "after Ctrl+R the page's " + script("document.activeElement.id") + " holds '" +
                           script("document.activeElement.value") + "', not '" + expected + "'");
      for (const auto& notShortcut : layout.notShortcuts) {
        if (notShortcut.misdeed != veltrin::testing::Misdeed::Turn) continue;
        const int still = orientation();
        runCommand(std::string("xdotool key --delay 40 ctrl+") + notShortcut.keysym + " 6");
        expected += "6";
        if (!waitUntil([&] { return script("document.activeElement.value") == expected; }, 30))
          failures.push_back(where + "the field holds '" + script("document.activeElement.value") + "', not '" + expected + "'");
        if (orientation() != still) failures.push_back(where + "Ctrl+" + notShortcut.keysym + " turned the device");
      }
    }
  });
}

// A page that goes out of sight as the device turns upright (as Home's status pane does) leaves the keyboard
// to the drawn screen before the engine hands back the Ctrl+R it did not use: under every layout, each press
// turns the device once, the first from the page, the second from the drawn screen.
TEST_F(WebPageTest, ControlRFromAPageThatATurnHidesTurnsTheDeviceOnce) {
  auto window = showFieldPageInWindow();
  if (!window) return;
  // Every turn, in order; the page shows in landscape alone.
  std::mutex turnsMutex;
  std::vector<int> turnedTo;
  auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
      ui::Device::kOrientationDidChangeNotification, nullptr, [&](const foundation::Notification&) {
        const int now = ui::Device::current().orientation();
        view_->setHidden(now == 1);
        std::lock_guard lock(turnsMutex);
        turnedTo.push_back(now);
      });
  auto turns = [&] {
    std::lock_guard lock(turnsMutex);
    return turnedTo;
  };
  display::WindowHost host(ui::Application::shared(), display::DisplayOptions{});
  using veltrin::testing::runCommand;
  using veltrin::testing::waitUntil;
  driveUnderLayouts(host, [&](std::vector<std::string>& failures) {
    auto script = [&](const std::string& text) { return scriptFromDriver(text); };
    auto seen = [](const std::vector<int>& list) {
      std::string text;
      for (int to : list) text += " " + std::to_string(to);
      return text.empty() ? std::string(" none") : text;
    };
    const std::string id = veltrin::testing::findProgramWindow();
    for (const auto& layout : veltrin::testing::keyboardLayouts()) {
      const std::string where = std::string(layout.name) + ": ";
      graphics::Point at{-1, -1};
      const bool editing = !id.empty() && waitUntil([&] { return (at = loadedPointFromDriver(host, {300, 220})).x >= 0; }, 60) &&
                           waitUntil([&] {
                             runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(at.x)) + " " +
                                        std::to_string(int(at.y)) + " click 1");
                             return waitUntil([&] { return script("document.activeElement.id") == "field"; }, 2);
                           }, 60);
      if (!editing) {
        failures.push_back(where + "the page's field never took the keyboard");
        return;
      }
      const std::size_t before = turns().size();
      std::vector<int> expected = turns();
      runCommand(std::string("setxkbmap ") + layout.name);
      for (int orientation : {1, 3}) {
        expected.push_back(orientation);
        runCommand(std::string("xdotool key ctrl+") + layout.r);
        // Done once the turn came and the page took the keys it was handed (the copy it hands back follows
        // that answer); by the second press, the first one's copy has long come round.
        if (!waitUntil([&] { return turns().size() >= expected.size() && keysTakenFromDriver(); }, 30) || turns() != expected) {
          const std::vector<int> now = turns();
          failures.push_back(where + "Ctrl+R pressed " + (expected.size() - before == 1 ? "once" : "twice") + ", the device turned to" +
                             seen(std::vector<int>(now.begin() + std::ptrdiff_t(before), now.end())));
          break;
        }
      }
      runCommand("setxkbmap us");
      if (turns() != expected) return;  // the page may stay hidden
    }
  });
  foundation::NotificationCenter::defaultCenter().removeObserver(observer);
}

// Two of the window's own keys pressed quickly while a page's field holds the keyboard, the page in the top
// one of three sheets stacked over the window (Esc closes the topmost sheet through its Done): each press acts
// once, however soon the second follows the first, before or after the engine hands back the first one's
// copy. Ctrl+R turns the device once a press; Esc closes one sheet a press, the last one staying.
TEST_F(WebPageTest, TwoQuickKeysFromAPageActOnceEach) {
  for (const char* tool : {"xdotool", "setxkbmap"})
    if (veltrin::testing::LoopbackProcess::findProgram(tool).empty()) GTEST_FAIL() << tool << " is not installed";
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(graphics::Color::white());
  auto root = std::make_shared<ui::ViewController>();
  ui::ViewController::setRootViewController(*window, root);
  window->makeKeyAndVisible();
  ui::Application::shared().launch();
  std::atomic<int> turns{0};
  auto observer = foundation::NotificationCenter::defaultCenter().addObserver(
      ui::Device::kOrientationDidChangeNotification, nullptr, [&](const foundation::Notification&) { ++turns; });
  // Three sheets, each over the one before, each closed by its Done; the page in the top one, loaded anew.
  std::vector<std::shared_ptr<ui::ViewController>> sheets;
  auto stackSheets = [&] {
    sheets.clear();
    std::shared_ptr<ui::ViewController> under = root;
    for (int i = 0; i < 3; ++i) {
      auto sheet = std::make_shared<ui::ViewController>();
      sheet->setModalPresentationStyle(ui::ViewController::FormSheet);
      auto toolbar = std::make_shared<ui::Toolbar>(graphics::Rect(0, 0, 540, ui::Toolbar::kHeight));
      auto done = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Done);
      std::weak_ptr<ui::ViewController> weak = sheet;
      done->setAction(std::weak_ptr<void>(), [weak](ui::BarButtonItem&) {
        if (auto closing = weak.lock()) closing->dismissModalViewControllerAnimated(false);
      });
      toolbar->setItems({done});
      sheet->view()->addSubview(toolbar);
      sheet->setCancelItem(done);
      under->presentModalViewController(sheet, false);
      sheets.push_back(sheet);
      under = sheet;
    }
    recorder_->finished = 0;
    view_ = std::make_shared<ui::WebView>(graphics::Rect(0, ui::Toolbar::kHeight, 500, 300));
    view_->setDelegate(recorder_);
    sheets.back()->view()->addSubview(view_);
    view_->loadHTMLString("<html><body style=\"margin:0\"><input id=\"field\" type=\"text\" "
                          "style=\"position:fixed;left:0;top:0;width:400px;height:40px\"></body></html>",
                          foundation::URL::parse("file://" + foundation::Paths::resourcesDirectory() + "/"));
  };
  auto sheetsUp = [&] {
    int up = 0;
    for (const auto& sheet : sheets) up += sheet->presentingViewController() != nullptr;
    return up;
  };
  struct Pair {
    const char* keys;
    int turns, closes;
  };
  const Pair pairs[] = {{"ctrl+r ctrl+r", 2, 0}, {"Escape Escape", 0, 2}, {"ctrl+r Escape", 1, 1}};
  display::WindowHost host(ui::Application::shared(), display::DisplayOptions{});
  using veltrin::testing::runCommand;
  using veltrin::testing::waitUntil;
  driveUnderLayouts(host, [&](std::vector<std::string>& failures) {
    runCommand("setxkbmap us");
    const std::string id = veltrin::testing::findProgramWindow();
    for (const Pair& pair : pairs) {
      for (int gap : {20, 50, 100}) {
        const std::string where = std::string(pair.keys) + " " + std::to_string(gap) + " ms apart: ";
        foundation::RunLoop::performOnMain(stackSheets, true);
        graphics::Point field{-1, -1};
        auto fieldPoint = [&] {
          graphics::Point at{-1, -1};
          foundation::RunLoop::performOnMain([&] {
            graphics::Rect frame = view_->convertRectToView(view_->bounds(), nullptr);
            if (recorder_->finished == 0 ||
                !veltrin::testing::WindowHostProbe(host).windowPointFor({frame.minX() + 20, frame.minY() + 20}, &at))
              at = {-1, -1};
          }, true);
          return at;
        };
        const bool editing = !id.empty() && waitUntil([&] { return (field = fieldPoint()).x >= 0; }, 60) && waitUntil([&] {
          runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(field.x)) + " " + std::to_string(int(field.y)) +
                     " click 1");
          return waitUntil([&] { return scriptFromDriver("document.activeElement.id") == "field"; }, 2);
        }, 60);
        if (!editing) {
          failures.push_back(where + "the page's field never took the keyboard");
          return;
        }
        const int turnsBefore = turns;
        runCommand("xdotool key --delay " + std::to_string(gap) + " " + pair.keys);
        // Done once the keys acted and the page answered for every key it was handed and then for a script:
        // the copies it hands back come with those answers.
        int up = 0;
        const bool acted = waitUntil([&] {
          foundation::RunLoop::performOnMain([&] { up = sheetsUp(); }, true);
          return turns - turnsBefore >= pair.turns && 3 - up >= pair.closes && keysTakenFromDriver();
        }, 30);
        scriptFromDriver("0");
        foundation::RunLoop::performOnMain([&] { up = sheetsUp(); }, true);
        if (!acted || turns - turnsBefore != pair.turns || 3 - up != pair.closes)
          failures.push_back(where + "the device turned " + std::to_string(turns - turnsBefore) + " times and " +
                             std::to_string(3 - up) + " sheets closed");
        foundation::RunLoop::performOnMain([&] {
          if (sheets.front()->presentingViewController()) root->dismissModalViewControllerAnimated(false);
        }, true);
      }
    }
  });
  foundation::NotificationCenter::defaultCenter().removeObserver(observer);
}

// A page that was handed keys and then closed (the sign-in sheet typed into, then closed) ends at once with
// its web process, while the window goes on: nothing of the window's keeps it for the keys it took.
TEST_F(WebPageTest, AClosedPageThatTookKeysEndsWithItsWebProcess) {
  if (veltrin::testing::LoopbackProcess::findProgram("xdotool").empty()) GTEST_FAIL() << "xdotool is not installed";
  using veltrin::testing::ProcessTree;
  WebServer server;
  view_->setShowsOutsidePages(true);
  auto window = showViewInWindow();
  const std::vector<pid_t> before = ProcessTree::descendantsNamed(::getpid(), ProcessTree::kWebProcess);
  view_->loadHTMLString("<html><body style=\"margin:0\">"
                        "<input id=\"name\" style=\"position:fixed;left:0;top:0;width:400px;height:100px\">"
                        "</body></html>",
                        foundation::URL::parse(server.url("/")));
  display::WindowHost host(ui::Application::shared(), display::DisplayOptions{});
  std::string failure;
  std::thread driver([&] {
    auto onMain = [&](const std::function<void()>& work) { foundation::RunLoop::performOnMain(work, true); };
    auto script = [&](const std::string& text) {
      std::string value;
      onMain([&] { value = view_ ? view_->stringByEvaluatingJavaScriptFromString(text) : ""; });
      return value;
    };
    graphics::Point field{-1, -1};
    std::string id = veltrin::testing::findProgramWindow();
    std::vector<pid_t> pages;
    bool gone = false;
    if (id.empty() || !veltrin::testing::waitUntil([&] {
          onMain([&] {
            if (recorder_->finished == 0 || !veltrin::testing::WindowHostProbe(host).windowPointFor({300, 250}, &field)) field = {-1, -1};
          });
          return field.x >= 0;
        }, 60)) {
      failure = "the page did not show";
    } else if (!veltrin::testing::waitUntil([&] {
                 veltrin::testing::runCommand("xdotool mousemove --window " + id + " " + std::to_string(int(field.x)) + " " +
                                              std::to_string(int(field.y)) + " click 1 type --delay 20 -- abc");
                 return veltrin::testing::waitUntil([&] { return script("document.getElementById('name').value").find("abc") != std::string::npos; }, 5);
               }, 60)) {
      failure = "the field never took the keys";
    } else {
      for (pid_t pid : ProcessTree::descendantsNamed(::getpid(), ProcessTree::kWebProcess))
        if (std::find(before.begin(), before.end(), pid) == before.end()) pages.push_back(pid);
      onMain([&] {
        GtkWidget* widget = page().widget();
        g_object_weak_ref(G_OBJECT(widget), [](gpointer flag, GObject*) { *static_cast<bool*>(flag) = true; }, &gone);
        view_->removeFromSuperview();
        view_.reset();
      });
      bool ended = veltrin::testing::waitUntil([&] {
        bool finalized = false;
        onMain([&] { finalized = gone; });
        if (!finalized) return false;
        auto now = ProcessTree::descendantsNamed(::getpid(), ProcessTree::kWebProcess);
        return std::none_of(pages.begin(), pages.end(), [&](pid_t pid) { return std::find(now.begin(), now.end(), pid) != now.end(); });
      }, 60);
      if (pages.empty()) failure = "no web process of the page's own";
      else if (!ended) failure = gone ? "the closed page's web process lives on" : "the closed page lives on";
    }
    display::WindowHost::requestQuit();
  });
  int status = host.run();
  driver.join();
  EXPECT_TRUE(failure.empty()) << failure << "\n" << recorder_->describe();
  EXPECT_EQ(status, 0);
}

// As the timelines' panes do: their own page is allowed only while they load it, any other address refused.
class OwnPagesOnly : public ui::WebViewDelegate {
 public:
  bool webViewShouldStartLoadWithRequest(ui::WebView&, const net::URLRequest&, int, bool) override { return loading_; }
  void load(ui::WebView& view, const std::string& text) {
    loading_ = true;
    view.loadHTMLString("<html><body><p>" + text + "</p></body></html>",
                        foundation::URL::parse("file://" + foundation::Paths::resourcesDirectory() + "/"));
    loading_ = false;
  }

 private:
  bool loading_ = false;
};

std::string pageText(ui::WebView& view) {
  return view.stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''");
}

// However close together the owner's loads come (in one turn, as an account change and the screen's
// appearance show the pane's status one after the other, or a turn apart), the page ends on the last.
TEST_F(WebPageTest, EveryLoadOfTheOwnersReachesThePageTheLastOneStays) {
  struct Case {
    const char* what;
    std::vector<std::string> pages;
    int turnsBetween;  // run-loop turns between two loads; -1: until the engine has shown the one before
  };
  const Case cases[] = {
      {"two in one turn", {"one", "two"}, 0},
      {"three in one turn", {"one", "two", "three"}, 0},
      {"a turn apart", {"one", "two"}, 1},
      {"a few turns apart", {"one", "two", "three"}, 3},
      {"each once the one before shows", {"one", "two"}, -1},
  };
  auto owner = std::make_shared<OwnPagesOnly>();
  view_->setDelegate(owner);
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ++round;
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      const std::string text = c.pages[i] + " " + std::to_string(round);
      owner->load(*view_, text);
      if (i + 1 == c.pages.size()) break;
      if (c.turnsBetween < 0) {
        EXPECT_TRUE(veltrin::testing::pumpUntil([&] { return pageText(*view_) == text; }, 60));
      }
      for (int turn = 0; turn < c.turnsBetween; ++turn) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        foundation::RunLoop::main().runOnce(0.005);
      }
    }
    const std::string last = c.pages.back() + " " + std::to_string(round);
    std::string shown;
    EXPECT_TRUE(veltrin::testing::pumpUntil([&] { return (shown = pageText(*view_)) == last; }, 60)) << shown;
    EXPECT_NE(view_->html().find(last), std::string::npos);
  }
}

// The program loads its first pages during its launch, before the window takes web pages: such a page
// shows once its view is on screen, reported to the delegate once; a view that does not show waits.
TEST_F(WebPageTest, APageLoadedBeforeTheEngineCameShowsOnceItsViewIsOnScreen) {
  display::WebPage::uninstall();
  auto hidden = std::make_shared<ui::WebView>(graphics::Rect(0, 0, 100, 100));
  hidden->setHidden(true);
  view_->setFrame(graphics::Rect(100, 100, 400, 300));
  view_->loadHTMLString("<p>loaded at launch</p>", std::nullopt);
  hidden->loadHTMLString("<p>not shown</p>", std::nullopt);
  ASSERT_TRUE(finishes(1)) << recorder_->describe();
  ASSERT_EQ(view_->engine(), nullptr);

  display::WebPage::install();
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(graphics::Color::white());
  window->addSubview(view_);
  window->addSubview(hidden);
  window->makeKeyAndVisible();
  GtkWidget* overlay = g_object_ref_sink(gtk_overlay_new());
  {
    display::EngineViews engines(overlay);
    engines.place(1, 0, 0);
    ASSERT_NE(view_->engine(), nullptr);
    EXPECT_EQ(hidden->engine(), nullptr);
    std::string shown;
    EXPECT_TRUE(veltrin::testing::pumpUntil([&] { return (shown = pageText(*view_)) == "loaded at launch"; }, 60)) << shown;
    engines.place(1, 0, 0);
    EXPECT_EQ(engines.shownArea(page().widget()), graphics::Rect(100, 100, 400, 300));
  }
  EXPECT_EQ(recorder_->finished, 1) << recorder_->describe();
  EXPECT_EQ(recorder_->started, 1) << recorder_->describe();
  EXPECT_TRUE(recorder_->failures.empty()) << recorder_->describe();
  view_->removeFromSuperview();
  hidden->removeFromSuperview();
  g_object_unref(overlay);
}

// A page that cannot be reached fails with the platform's URL error, as the browser's notice expects
// (codes below the cancellation's): a refused connection for real, and what GLib's resolver and sockets
// report under the engine.
TEST_F(WebPageTest, LoadsThatCannotReachTheirServerFailWithThePlatformsURLErrors) {
  // A port the engine will not connect to at all (discard), and a closed one: both refuse, and the view keeps
  // the address for its Reload, with nothing loaded in its place (what the engine did after the first failure
  // has come before the second's).
  const std::string addresses[] = {"http://127.0.0.1:9/page",
                                   "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/page"};
  for (std::size_t i = 0; i < std::size(addresses); ++i) {
    const std::string& address = addresses[i];
    SCOPED_TRACE(address);
    view_->loadRequest(net::URLRequest(*foundation::URL::parse(address)));
    ASSERT_TRUE(finishes(int(i) + 1)) << recorder_->describe();
    ASSERT_EQ(recorder_->failures.size(), i + 1) << recorder_->describe();
    const foundation::Error& failure = recorder_->failures.back();
    EXPECT_EQ(failure.domain, ui::WebView::kURLErrorDomain);
    EXPECT_EQ(failure.code, -1004) << recorder_->describe();
    EXPECT_LT(failure.code, ui::WebView::kCancelledErrorCode);
    EXPECT_EQ(view_->request()->url().absoluteString(), address) << recorder_->describe();
  }
  EXPECT_EQ(recorder_->started, 2) << recorder_->describe();
  EXPECT_EQ(recorder_->finished, 0) << recorder_->describe();
  EXPECT_FALSE(view_->isLoading());
  view_->goBack();
  EXPECT_EQ(view_->request()->url().absoluteString(), addresses[0]) << recorder_->describe();

  // What the engine reports, each with its own code and words: the platform's URL error where one names the
  // cause (the failing address kept), else the engine's own domain, code and text.
  const std::string address = "http://host.test/page";
  struct Case {
    const char* what;
    const char* domain;
    int code;
    std::string expectedDomain;
    long long expected;
    std::string words;
  };
  const std::string url = net::URLError::kDomain;
  const Case cases[] = {
      {"a name not found", "g-resolver-error-quark", G_RESOLVER_ERROR_NOT_FOUND, url, -1003, ""},
      {"a name service down", "g-resolver-error-quark", G_RESOLVER_ERROR_TEMPORARY_FAILURE, url, -1003, ""},
      {"a refused connection", "g-io-error-quark", G_IO_ERROR_CONNECTION_REFUSED, url, -1004, ""},
      {"a host out of reach", "g-io-error-quark", G_IO_ERROR_HOST_UNREACHABLE, url, -1004, ""},
      {"a time-out", "g-io-error-quark", G_IO_ERROR_TIMED_OUT, url, -1001, ""},
      {"no network", "g-io-error-quark", G_IO_ERROR_NETWORK_UNREACHABLE, url, -1009, ""},
      {"a connection closed", "g-io-error-quark", G_IO_ERROR_CONNECTION_CLOSED, url, -1005, ""},
      {"an answer cut short", "g-io-error-quark", G_IO_ERROR_PARTIAL_INPUT, url, -1005, ""},
      {"a cancelled connection", "g-io-error-quark", G_IO_ERROR_CANCELLED, url, -999, ""},
      {"a cancelled load", "WebKitNetworkError", WEBKIT_NETWORK_ERROR_CANCELLED, url, -999, ""},
      {"a secure connection refused", "g-tls-error-quark", G_TLS_ERROR_BAD_CERTIFICATE, url, -1200, ""},
      {"an unknown scheme", "WebKitNetworkError", WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, url, -1002, ""},
      {"an input failure", "g-io-error-quark", G_IO_ERROR_FAILED, "g-io-error-quark", G_IO_ERROR_FAILED, "engine words"},
      {"a transport failure", "WebKitNetworkError", WEBKIT_NETWORK_ERROR_TRANSPORT, "WebKitNetworkError",
       WEBKIT_NETWORK_ERROR_TRANSPORT, "engine words"},
      {"a bad answer", "soup-session-error-quark", 0, "soup-session-error-quark", 0, "engine words"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const foundation::Error error = display::WebPage::loadError(address, c.domain, c.code, "engine words");
    EXPECT_EQ(error.domain, c.expectedDomain);
    EXPECT_EQ(error.code, c.expected);
    EXPECT_EQ(error.localizedDescription(),
              c.words.empty() ? net::URLError::description(c.expected, "host.test") : c.words);
    const foundation::Value* failing = error.userInfo.get(net::URLError::kFailingURLStringKey);
    ASSERT_TRUE(failing && failing->asString());
    EXPECT_EQ(*failing->asString(), address);
  }
  // A certificate refused says what is wrong with it.
  const struct {
    unsigned flags;
    long long expected;
  } certificates[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, -1203},
      {G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_EXPIRED, -1203},
      {G_TLS_CERTIFICATE_EXPIRED, -1201},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, -1204},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, -1202},
      {G_TLS_CERTIFICATE_REVOKED, -1202},
  };
  for (const auto& c : certificates) EXPECT_EQ(display::WebPage::certificateErrorCode(c.flags), c.expected) << c.flags;
}



// A blank page is a load like any other: allowed, it finishes and fails nothing, whoever asks for it (the
// owner, as the browser blanks its page when it closes; a page of the program's own given without a base)
// and whatever showed before, and a page's link to it is asked as a clicked link and followed.
TEST_F(WebPageTest, ABlankPageFinishesWhoeverAsksForIt) {
  WebServer server;
  enum class Asked { ByTheOwner, AsAStringWithoutBase, ByALinkInThePage };
  const struct Case {
    const char* what;
    bool afterAPage;
    Asked asked;
    const char* text;  // the blank page's text once it shows
  } cases[] = {
      {"a new view's first page", false, Asked::ByTheOwner, ""},
      {"over a page, as the browser blanks its page", true, Asked::ByTheOwner, ""},
      {"a page of our own without a base", false, Asked::AsAStringWithoutBase, "ours"},
      {"a page of our own without a base over a page", true, Asked::AsAStringWithoutBase, "ours"},
      {"a link in a page", true, Asked::ByALinkInThePage, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto recorder = std::make_shared<Recorder>();
    auto view = std::make_shared<ui::WebView>(graphics::Rect(0, 0, 768, 900));
    view->setDelegate(recorder);
    int ends = 0;
    auto ended = [&] {
      ++ends;
      return veltrin::testing::pumpUntil(
          [&] { return recorder->finished + int(recorder->failures.size()) >= ends && !view->isLoading(); }, 60);
    };
    if (c.afterAPage) {
      view->loadRequest(net::URLRequest(*foundation::URL::parse(server.url("/before"))));
      ASSERT_TRUE(ended()) << recorder->describe();
      ASSERT_EQ(pageText(*view), "/before");
    }
    switch (c.asked) {
      case Asked::ByTheOwner: view->loadRequest(net::URLRequest(*foundation::URL::parse("about:blank"))); break;
      case Asked::AsAStringWithoutBase: view->loadHTMLString("<html><body><p>ours</p></body></html>", std::nullopt); break;
      case Asked::ByALinkInThePage:
        view->stringByEvaluatingJavaScriptFromString(
            "var a = document.createElement('a'); a.href = 'about:blank'; document.body.appendChild(a); a.click(); 'ok'");
        break;
    }
    ASSERT_TRUE(ended()) << recorder->describe();
    EXPECT_EQ(recorder->finished, ends) << recorder->describe();
    EXPECT_TRUE(recorder->failures.empty()) << recorder->describe();
    ASSERT_TRUE(view->request());
    EXPECT_EQ(view->request()->url().absoluteString(), "about:blank");
    if (c.asked == Asked::ByALinkInThePage) {
      EXPECT_TRUE(recorder->asked("about:blank", ui::WebView::LinkClicked)) << recorder->describe();
    }
    EXPECT_EQ(pageText(*view), c.text);
  }
}

// However the view's address is written, the engine names the load in its own form (host in lower case,
// dot segments resolved, a slash before a bare query): the view is asked once, with the address as given,
// hears of its load's start and its end or failure, and a reload after it goes ahead the same way.
TEST_F(WebPageTest, EveryLoadOfTheViewsOwnReachesItHoweverItsAddressIsWritten) {
  WebServer server;
  const std::string open = std::to_string(server.port()), closed = std::to_string(closedLoopbackPort());
  struct Case {
    std::string address;
    std::string served;  // the path the server is asked for; empty: nothing answers
  };
  const Case cases[] = {
      {"http://LOCALHOST:" + open + "/upper", "/upper"},
      {"http://127.0.0.1:" + open + "?q=1", "/"},
      {"http://127.0.0.1:" + open + "/a/../dotted", "/dotted"},
      {"http://127.0.0.1:" + open + "/plain", "/plain"},
      {"http://LOCALHOST:" + closed + "/upper", ""},
      {"http://127.0.0.1:" + closed + "?q=1", ""},
      {"http://127.0.0.1:" + closed + "/a/../dotted", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    recorder_ = std::make_shared<Recorder>();
    view_->setDelegate(recorder_);
    view_->loadRequest(net::URLRequest(*foundation::URL::parse(c.address)));
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round == 1 ? "the load" : "its reload");
      ASSERT_TRUE(finishes(round)) << recorder_->describe();
      EXPECT_EQ(recorder_->started, round) << recorder_->describe();
      ASSERT_EQ(recorder_->asks.size(), std::size_t(round)) << recorder_->describe();
      EXPECT_EQ(recorder_->asks.back().url, c.address);
      if (c.served.empty()) {
        ASSERT_EQ(recorder_->failures.size(), std::size_t(round)) << recorder_->describe();
        EXPECT_EQ(recorder_->failures.back().code, -1004) << recorder_->describe();
      } else {
        EXPECT_EQ(recorder_->finished, round) << recorder_->describe();
        EXPECT_TRUE(server.received(c.served));
      }
      if (round == 1) view_->reload();
    }
  }
}

// A load whose engine process goes away before the engine asks about it never gets its decision: the
// view's next load does not wait for it.
TEST_F(WebPageTest, ALoadWhoseEngineProcessWentAwayHoldsNoLaterLoad) {
  WebServer server;
  view_->loadRequest(net::URLRequest(*foundation::URL::parse(server.url("/first"))));
  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(page().widget()));
  view_->loadRequest(net::URLRequest(*foundation::URL::parse(server.url("/second"))));
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return recorder_->finished > 0; }, 60)) << recorder_->describe();
  EXPECT_EQ(view_->request()->url().absoluteString(), server.url("/second"));
  EXPECT_EQ(pageText(*view_), "/second");
}

// The page prepared ahead goes to the first view that loads: when that load fails, the view shows a blank
// page, as a view on a new page does, and nothing of what was prepared.
TEST_F(WebPageTest, AFailedLoadOnThePreparedPageLeavesItBlank) {
  bool ready = false;
  display::WebPage::prepare([&] { ready = true; });
  GtkWidget* prepared = display::WebPage::preparedWidget();
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return ready; }, 60));
  view_->loadRequest(net::URLRequest(*foundation::URL::parse("http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/x")));
  ASSERT_EQ(page().widget(), prepared);
  ASSERT_TRUE(finishes(1)) << recorder_->describe();
  ASSERT_EQ(recorder_->failures.size(), 1u) << recorder_->describe();
  EXPECT_EQ(pageText(*view_), "");
}

// Makes the prepared page's next `count` loads fail: the engine's question whether to go ahead with each is
// answered no before the page's own handling answers, and the page is sent instead to an address nothing
// answers, whose load the engine tells as failed (as a load of the page itself would fail). Every web
// view's questions pass by; only the prepared page's first one is answered so, once a page.
class PreparedLoadFailures {
 public:
  // The class is referenced so that its signals exist before the first view does.
  explicit PreparedLoadFailures(int count)
      : left_(count), class_(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW)),
        signal_(g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW)),
        hook_(g_signal_add_emission_hook(signal_, 0, &PreparedLoadFailures::asked, this, nullptr)) {}
  ~PreparedLoadFailures() {
    g_signal_remove_emission_hook(signal_, hook_);
    g_type_class_unref(class_);
  }
  PreparedLoadFailures(const PreparedLoadFailures&) = delete;
  PreparedLoadFailures& operator=(const PreparedLoadFailures&) = delete;

  int left() const { return left_; }

 private:
  static constexpr const char* kRefused = "veltrin-test-load-refused";

  static gboolean asked(GSignalInvocationHint*, guint, const GValue* values, gpointer data) {
    auto* self = static_cast<PreparedLoadFailures*>(data);
    GObject* web = G_OBJECT(g_value_get_object(&values[0]));
    if (self->left_ > 0 && GTK_WIDGET(web) == display::WebPage::preparedWidget() && !g_object_get_data(web, kRefused)) {
      --self->left_;
      g_object_set_data(web, kRefused, self);
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(g_value_get_object(&values[1])));
      const std::string nowhere = "http://127.0.0.1:" + std::to_string(closedLoopbackPort()) + "/prepared";
      webkit_web_view_load_uri(WEBKIT_WEB_VIEW(web), nowhere.c_str());
    }
    return TRUE;  // the hook stays for the next page
  }

  int left_;
  gpointer class_;
  guint signal_;
  gulong hook_;
};

void WebPageTest::expectTakenOverByTheNextView(GtkWidget* remade, const std::vector<std::string>& lines) {
  WebServer server;
  view_->loadRequest(net::URLRequest(*foundation::URL::parse(server.url("/after"))));
  ASSERT_EQ(page().widget(), remade);
  ASSERT_TRUE(finishes(1)) << recorder_->describe();
  EXPECT_EQ(recorder_->finished, 1) << recorder_->describe();
  EXPECT_EQ(pageText(*view_), "/after");
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "page shown on the prepared page");
}

// The prepared page whose engine process ends (or whose load fails) before a view takes it over is made
// again, each time told on the pages' report, until the bound; the page made again is the one taken over.
TEST_F(WebPageTest, APreparedPageWhoseProcessEndsIsMadeAgainATimeOrTwoEachTimeTold) {
  std::vector<std::string> lines;
  display::WebPage::reportTo([&](const std::string& line) { lines.push_back(line); });
  // Its page ends only once its process runs (its own page loaded).
  auto endProcess = [](GtkWidget* page) {
    bool running = veltrin::testing::pumpUntil([&] {
      return webkit_web_view_get_uri(WEBKIT_WEB_VIEW(page)) &&
             webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(page)) >= 1.0 &&
             !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(page));
    }, 120);
    if (running) webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(page));
    return running;
  };
  int readyCount = 0;
  display::WebPage::prepare([&] { ++readyCount; });
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return readyCount == 1; }, 120));
  GtkWidget* first = display::WebPage::preparedWidget();
  ASSERT_TRUE(endProcess(first));
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return !lines.empty(); }, 60));
  EXPECT_EQ(lines.back(), "prepared page ended (its web process was ended): making it again, try 2 of 4");
  GtkWidget* remade = display::WebPage::preparedWidget();
  ASSERT_NE(remade, nullptr);
  EXPECT_NE(remade, first);
  expectTakenOverByTheNextView(remade, lines);
  dropTheView();

  // A page prepared anew ends again and again: made again up to the bound, then no more.
  display::WebPage::prepare([&] { ++readyCount; });
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return readyCount == 2; }, 120));
  lines.clear();
  const char* wanted[] = {"making it again, try 2 of 4", "making it again, try 3 of 4", "making it again, try 4 of 4",
                          "not made again after 4 tries"};
  for (std::size_t i = 0; i < std::size(wanted); ++i) {
    SCOPED_TRACE(wanted[i]);
    GtkWidget* before = display::WebPage::preparedWidget();
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(endProcess(before));
    ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return lines.size() == i + 1; }, 60));
    EXPECT_EQ(lines.back(), "prepared page ended (its web process was ended): " + std::string(wanted[i]));
    EXPECT_NE(display::WebPage::preparedWidget(), before);
  }
  EXPECT_EQ(display::WebPage::preparedWidget(), nullptr);
  EXPECT_EQ(readyCount, 2);
  display::WebPage::reportTo({});
}

// The prepared page's own load fails (as against its process ending) before a view takes it over: it is
// made again, told on the pages' report with the engine's reason, and `ready` waits for the page made again
// to load; that page is what the next view takes over. Loads that fail every time are made again up to the
// bound, then no more, and nothing tells them ready.
TEST_F(WebPageTest, APreparedPageWhoseLoadFailsIsMadeAgainUpToTheBoundEachTimeTold) {
  std::vector<std::string> lines;
  display::WebPage::reportTo([&](const std::string& line) { lines.push_back(line); });
  const std::string ended = "prepared page ended (its load failed: Could not connect to 127.0.0.1: Connection refused): ";
  // Ready is told once the page prepared has loaded (the bundle's folder its base), never on a failure.
  int readyCount = 0;
  GtkWidget* readyOn = nullptr;
  bool readyLoaded = false;
  auto ready = [&] {
    ++readyCount;
    readyOn = display::WebPage::preparedWidget();
    const char* uri = readyOn ? webkit_web_view_get_uri(WEBKIT_WEB_VIEW(readyOn)) : nullptr;
    readyLoaded = uri && std::string(uri).starts_with("file://") && !webkit_web_view_is_loading(WEBKIT_WEB_VIEW(readyOn));
  };
  GtkWidget* remade = nullptr;
  {
    PreparedLoadFailures failing(1);
    display::WebPage::prepare(ready);
    GtkWidget* first = display::WebPage::preparedWidget();
    ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return readyCount > 0 && !lines.empty(); }, 120))
        << "ready " << readyCount << ", loads left to fail " << failing.left() << ", told: " << ::testing::PrintToString(lines);
    EXPECT_EQ(failing.left(), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], ended + "making it again, try 2 of 4");
    remade = display::WebPage::preparedWidget();
    ASSERT_NE(remade, nullptr);
    EXPECT_NE(remade, first);
    EXPECT_EQ(readyOn, remade);
    EXPECT_TRUE(readyLoaded);
  }
  expectTakenOverByTheNextView(remade, lines);
  dropTheView();

  lines.clear();
  PreparedLoadFailures failing(4);
  display::WebPage::prepare(ready);
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return lines.size() == 4; }, 240))
      << "loads left to fail " << failing.left() << ", told: " << ::testing::PrintToString(lines);
  EXPECT_EQ(lines, (std::vector<std::string>{ended + "making it again, try 2 of 4", ended + "making it again, try 3 of 4",
                                             ended + "making it again, try 4 of 4",
                                             ended + "not made again after 4 tries"}));
  EXPECT_EQ(display::WebPage::preparedWidget(), nullptr);
  EXPECT_EQ(readyCount, 1);
  display::WebPage::reportTo({});
}

// A load under way when its engine process ends fails, saying its web process ended (no connection was
// lost), instead of loading for good; the view's reload starts a new process and loads. So for a page of
// the program's own as for an outside page (the browser's, the sign-in page), each in its process.
TEST_F(WebPageTest, ALoadUnderWayWhenItsProcessEndsFailsSayingSoAndItsReloadLoads) {
  for (const bool outside : {false, true}) {
    SCOPED_TRACE(outside ? "an outside page" : "a page of the program's own");
    WebServer server;
    recorder_ = std::make_shared<Recorder>();
    view_ = std::make_shared<ui::WebView>(graphics::Rect(0, 0, 768, 900));
    view_->setShowsOutsidePages(outside);
    view_->setDelegate(recorder_);
    view_->loadRequest(net::URLRequest(*foundation::URL::parse(server.url("/held"))));
    ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return recorder_->started == 1 && server.received("/held"); }, 60))
        << recorder_->describe();
    webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(page().widget()));
    ASSERT_TRUE(finishes(1)) << recorder_->describe();
    ASSERT_EQ(recorder_->failures.size(), 1u) << recorder_->describe();
    EXPECT_EQ(recorder_->failures[0].domain, ui::WebView::kWebProcessErrorDomain);
    EXPECT_EQ(recorder_->failures[0].code, ui::WebView::ProcessEnded);
    EXPECT_EQ(recorder_->failures[0].localizedDescription(), "The page's web process was ended.");
    EXPECT_FALSE(view_->isLoading());
    server.release();
    view_->reload();
    ASSERT_TRUE(finishes(2)) << recorder_->describe();
    EXPECT_EQ(recorder_->finished, 1) << recorder_->describe();
    EXPECT_EQ(recorder_->failures.size(), 1u) << recorder_->describe();
    EXPECT_EQ(pageText(*view_), "/held");
  }
}

// Addresses that the platform's URL parser takes but the engine refuses or cannot parse fail with the
// platform's URL errors (a bad address, or one whose scheme it does not support), as an unreachable one
// does; a reload fails the same way. (A port written twice or out of range never reaches a view: the
// platform's parser refuses it, and the browser fails such an address itself.)
TEST_F(WebPageTest, AddressesTheEngineCannotParseFailWithTheURLErrorsOfBadAddresses) {
  struct Case {
    std::string address;
    long long code;
  };
  const Case cases[] = {
      {"http://exa%20mple.com/pages/1", -1000},  // a blank in the host
      {"http://exa%3Cmple.com/pages/1", -1000},  // a character no host may hold
      {"http://", -1000},                        // no host at all
      {"nosuch://example.com/pages/1", -1002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    auto url = foundation::URL::parse(c.address);
    ASSERT_TRUE(url);
    recorder_ = std::make_shared<Recorder>();
    view_->setDelegate(recorder_);
    view_->loadRequest(net::URLRequest(*url));
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round == 1 ? "the load" : "its reload");
      ASSERT_TRUE(finishes(round)) << recorder_->describe();
      ASSERT_EQ(recorder_->failures.size(), std::size_t(round)) << recorder_->describe();
      EXPECT_EQ(recorder_->failures.back().domain, ui::WebView::kURLErrorDomain);
      EXPECT_EQ(recorder_->failures.back().code, c.code) << recorder_->describe();
      EXPECT_FALSE(view_->isLoading());
      if (round == 1) view_->reload();
    }
  }
}

// The prepared page a view takes over comes into sight once the engine has emptied it, or after a bound
// when the engine does not answer (here its process is stopped): it never stays hidden for good.
TEST_F(WebPageTest, ThePreparedPageTakenOverShowsWithinABoundWhenTheEngineDoesNotAnswer) {
  bool ready = false;
  display::WebPage::prepare([&] { ready = true; });
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return ready; }, 120));
  GtkWidget* prepared = display::WebPage::preparedWidget();
  gtk_widget_set_opacity(prepared, 0);  // as the window keeps it
  // The engine's processes of this test program that show pages (not its network process).
  using veltrin::testing::ProcessTree;
  std::vector<pid_t> stopped = ProcessTree::descendantsNamed(::getpid(), ProcessTree::kWebProcess);
  ASSERT_FALSE(stopped.empty());
  for (pid_t pid : stopped)
    if (pid > 0) ::kill(pid, SIGSTOP);
  WebServer server;
  view_->loadRequest(net::URLRequest(*foundation::URL::parse(server.url("/taken"))));
  ASSERT_EQ(page().widget(), prepared);
  bool shown = veltrin::testing::pumpUntil([&] { return gtk_widget_get_opacity(prepared) == 1; }, 30);
  for (pid_t pid : stopped)
    if (pid > 0) ::kill(pid, SIGCONT);
  EXPECT_TRUE(shown);
  ASSERT_TRUE(finishes(1)) << recorder_->describe();
  EXPECT_EQ(pageText(*view_), "/taken");
}

}  // namespace

namespace {

// Sets `flag` when the engine view's web process ends.
void noteProcessEnd(GtkWidget* widget, bool* flag) {
  g_signal_connect(widget, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer ended) { *static_cast<bool*>(ended) = true; }),
                   flag);
}

// The program's own pages lie in one web process: when it ends, every one of them loses it. A page that
// shows outside pages (the browser's, the sign-in page) lies in a process of its own, which goes on.
TEST_F(WebPageTest, TheProgramsOwnPagesShareOneProcessAndAnOutsidePageKeepsItsOwn) {
  auto second = std::make_shared<ui::WebView>(graphics::Rect(0, 0, 768, 900));
  auto outside = std::make_shared<ui::WebView>(graphics::Rect(0, 0, 768, 900));
  outside->setShowsOutsidePages(true);
  view_->loadHTMLString("<html><body>first</body></html>", std::nullopt);
  second->loadHTMLString("<html><body>second</body></html>", std::nullopt);
  outside->loadHTMLString("<html><body>outside</body></html>", std::nullopt);
  ASSERT_TRUE(finishes(1)) << recorder_->describe();
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return !second->isLoading() && !outside->isLoading(); }, 60));
  ASSERT_EQ(pageText(*outside), "outside");
  ASSERT_EQ(pageText(*second), "second");
  auto widgetOf = [](ui::WebView& view) { return static_cast<display::WebPage*>(view.engine())->widget(); };
  bool firstEnded = false, secondEnded = false, outsideEnded = false;
  noteProcessEnd(page().widget(), &firstEnded);
  noteProcessEnd(widgetOf(*second), &secondEnded);
  noteProcessEnd(widgetOf(*outside), &outsideEnded);

  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(page().widget()));
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return firstEnded && secondEnded; }, 60))
      << "first ended " << firstEnded << ", second ended " << secondEnded;
  // The outside page still answers from its own process.
  EXPECT_EQ(pageText(*outside), "outside");
  EXPECT_FALSE(outsideEnded);
}

// While pages of ours are alive the engine is set up: only the view is made ahead, with no web process of
// its own held from launch; the window still hears that the pages are ready, and the first outside page
// (the browser's) takes the view and gets a process of its own, apart from ours.
TEST_F(WebPageTest, WhilePagesOfOursAreAliveTheViewAloneIsPreparedAndAnOutsidePageHasItsOwnProcess) {
  using veltrin::testing::ProcessTree;
  view_->loadHTMLString("<html><body>ours</body></html>", std::nullopt);
  ASSERT_TRUE(finishes(1)) << recorder_->describe();
  bool ready = false;
  display::WebPage::prepare([&] { ready = true; });
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return ready; }, 120));
  GtkWidget* prepared = display::WebPage::preparedWidget();
  ASSERT_NE(prepared, nullptr);
  auto webProcesses = [] { return ProcessTree::count(ProcessTree::of(::getpid()), ProcessTree::kWebProcess); };
  EXPECT_EQ(webProcesses(), 1);
  auto widgetOf = [](ui::WebView& view) { return static_cast<display::WebPage*>(view.engine())->widget(); };

  WebServer server;
  auto browser = std::make_shared<ui::WebView>(graphics::Rect(0, 0, 768, 900));
  browser->setShowsOutsidePages(true);
  browser->loadRequest(net::URLRequest(*foundation::URL::parse(server.url("/outside"))));
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return browser->engine() && !browser->isLoading(); }, 60));
  EXPECT_EQ(widgetOf(*browser), prepared);
  EXPECT_EQ(display::WebPage::preparedWidget(), nullptr);
  EXPECT_EQ(pageText(*browser), "/outside");
  EXPECT_EQ(webProcesses(), 2);

  // Apart: ending its process leaves our pages' running.
  bool oursEnded = false, browserEnded = false;
  noteProcessEnd(page().widget(), &oursEnded);
  noteProcessEnd(prepared, &browserEnded);
  webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(prepared));
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return browserEnded; }, 60));
  EXPECT_EQ(pageText(*view_), "ours");
  EXPECT_FALSE(oursEnded);
}

}  // namespace
