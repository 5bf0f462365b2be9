#pragma once
// A web view without a web engine: it keeps the page it was given (HTML and base URL, or a request),
// finds the page's links so they can be followed, keeps a history, and tells its delegate of loads as
// the platform's does: should-start is asked at once for every load, did-start and did-finish (or
// did-fail) follow on later turns of the main run loop. Pages for requests come from the content
// provider that tests (or the display) install; without one a request loads an empty page.
// JavaScript is not run: each evaluation is recorded and answered from a table set by tests.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/HTMLLinkScanner.h"
#include "platform/ui/View.h"
#include "platform/ui/WebViewDelegate.h"
#include "platform/ui/WebViewEngine.h"

namespace platform::ui {

class WebView : public View {
 public:
  enum NavigationType : int {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
  };
  // The platform's code for a load that was cancelled (stopped, or replaced by another load).
  static constexpr long long kCancelledErrorCode = -999;
  static constexpr const char* kURLErrorDomain = "NSURLErrorDomain";
  // A page whose web process ended before its load did fails in this domain, the code telling how it ended.
  static constexpr const char* kWebProcessErrorDomain = "WebProcessErrorDomain";
  enum WebProcessEnd : int { ProcessCrashed = 0, ProcessOutOfMemory = 1, ProcessEnded = 2 };

  // A page for a request: its HTML, or the error the load fails with.
  using Content = std::variant<std::string, foundation::Error>;
  using ContentProvider = std::function<Content(const net::URLRequest&)>;
  static void setContentProvider(ContentProvider provider);
  // Views that load after this get an engine from `factory` (the display's); an empty one stops that.
  using EngineFactory = std::function<std::shared_ptr<WebViewEngine>(WebView&)>;
  static void setEngineFactory(EngineFactory factory);

  WebView();
  explicit WebView(const Rect& frame);
  ~WebView() override;

  WebViewDelegate* delegate() const { return delegate_.lock().get(); }
  void setDelegate(std::weak_ptr<WebViewDelegate> delegate) { delegate_ = std::move(delegate); }
  bool scalesPageToFit() const { return scalesPageToFit_; }
  void setScalesPageToFit(bool scales) { scalesPageToFit_ = scales; }
  int dataDetectorTypes() const { return dataDetectorTypes_; }
  void setDataDetectorTypes(int types) { dataDetectorTypes_ = types; }
  // Whether the view shows pages from outside the program (a browser, a sign-in page) rather than pages
  // the program makes itself: the engine runs those apart from the program's own. Set before the first load.
  bool showsOutsidePages() const { return showsOutsidePages_; }
  void setShowsOutsidePages(bool outside) { showsOutsidePages_ = outside; }

  void loadHTMLString(const std::string& html, const std::optional<foundation::URL>& baseURL);
  void loadRequest(const net::URLRequest& request);
  void reload();
  void stopLoading();
  void goBack();
  void goForward();
  bool canGoBack() const { return index_ > 0; }
  bool canGoForward() const { return index_ + 1 < int(history_.size()); }
  bool isLoading() const { return loading_; }
  // A load is under way and the view has shown no page yet: what a person does on it waits for the page.
  bool awaitsFirstPage() const { return loading_ && !shownPage_; }
  // The request of the page shown (or being loaded); none before the first load.
  const std::optional<net::URLRequest>& request() const { return request_; }

  // The page shown: its HTML (empty while a request's page has not arrived) and base URL.
  const std::string& html() const { return html_; }
  const std::optional<foundation::URL>& baseURL() const { return baseURL_; }
  const std::vector<HTMLLink>& links() const { return links_; }
  // A link's address made absolute against the page's base; none when it cannot be.
  std::optional<foundation::URL> resolveLink(const HTMLLink& link) const;

  // --- JavaScript
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
  // The same, answered to `done` once the page has run it, while everything else goes on (a page's engine
  // answers later, on the run loop); without an engine, at once.
  void evaluateJavaScriptLater(const std::string& script, std::function<void(const std::string&)> done);
  const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
  // The answer to an exact script; others are answered with the default answer (empty at first).
  void setJavaScriptAnswer(const std::string& script, std::string answer) { answers_[script] = std::move(answer); }
  void setDefaultJavaScriptAnswer(std::string answer) { defaultAnswer_ = std::move(answer); }

  // --- What the engine reports (on the main run loop)
  WebViewEngine* engine() const { return engine_.get(); }
  // A view that loaded its page before there was an engine factory (the display's comes after the launch)
  // gets its engine now, showing that page; the delegate is not asked again. False when it has an engine
  // already, no page, or no factory gives one.
  bool takeEngine();
  // The page wants to load `request`: asks the delegate with its navigation type and whether a person's
  // gesture started it.
  bool engineShouldStartLoad(const net::URLRequest& request, int navigationType, bool byPerson) {
    return ask(request, navigationType, byPerson);
  }
  // An allowed load of the main frame goes ahead in the engine: a new page in the history, or the page
  // being loaded redirected.
  void engineWillLoad(const net::URLRequest& request, bool redirect);
  // The load under way was refused where it was redirected: it goes nowhere, so the page before it stays
  // the current one, and the load leaves no entry in the history.
  void engineRedirectRefused();
  // The load under way set out from a page of the view (a new entry after it), which it would leave.
  bool loadSetOutFromAPage() const { return loading_ && loadAddedEntry_ && index_ > 0; }
  // The engine lost the page shown (emptied it, or its process ended): it loads that page again, quietly,
  // neither asking the delegate nor telling it, the history as it was.
  void engineReloadQuietly();
  void engineDidStartLoad();
  void engineDidFinishLoad();
  void engineDidFailLoad(const foundation::Error& error);

 private:
  // Without an engine, a person's click reaches the page through the tests' driver alone.
  friend class ControllerTestDriver;
  // Follows a link of the page, found by its href as written, its absolute address or its text, in that
  // order. The delegate is asked as for a person's click on a link. False when the page has no such link or
  // its address cannot be resolved.
  bool activateLink(const std::string& hrefOrText);
  // Follows an address as though a person had clicked a link to it (or, for another navigation type,
  // started that navigation).
  bool navigate(const foundation::URL& url, int navigationType = LinkClicked);

  struct Entry {
    net::URLRequest request;
    std::optional<std::string> html;  // a page given as a string
    std::optional<foundation::URL> baseURL;
  };
  bool ask(const net::URLRequest& request, int navigationType, bool byPerson = false);
  void begin(const Entry& entry);
  void showPage(std::string html, const std::optional<foundation::URL>& base);
  void cancelLoad();
  void commit(Entry entry);

  std::weak_ptr<WebViewDelegate> delegate_;
  bool scalesPageToFit_ = false;
  int dataDetectorTypes_ = 0;
  bool showsOutsidePages_ = false;
  std::vector<Entry> history_;
  int index_ = -1;
  std::optional<net::URLRequest> request_;
  std::string html_;
  std::optional<foundation::URL> baseURL_;
  std::vector<HTMLLink> links_;
  std::string linkBaseHref_;
  bool loading_ = false;
  bool shownPage_ = false;  // a load has ended (finished or failed) since the view was made
  // The load under way added its own history entry (rather than going back, forward or reloading).
  bool loadAddedEntry_ = false;
  unsigned loadGeneration_ = 0;
  std::vector<std::string> scripts_;
  std::map<std::string, std::string> answers_;
  std::string defaultAnswer_;
  std::shared_ptr<WebViewEngine> engine_;
};

}  // namespace platform::ui
