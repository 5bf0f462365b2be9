/*
 * Keeps a web view's page history and tells its delegate how loads go, with or without an engine.
 * A load first asks the delegate, then cancels the one under way, updates the history and goes
 * through begin. Without an engine, begin takes the page from the entry's HTML or the content
 * provider and posts the delegate events itself. With one, the engine loads the page and reports
 * back through the engine... methods, which heed their reports only while loading_ is set.
 * loadGeneration_ marks posted events as stale once a newer load or a cancel has raised it.
 */
#include "platform/ui/WebView.h"

#include <utility>

#include "platform/foundation/RunLoop.h"

namespace platform::ui {

namespace {
// Shared by all web views and built on first use, so it can be set at any point of start-up.
WebView::ContentProvider& contentProvider() {
  static WebView::ContentProvider provider;
  return provider;
}

WebView::EngineFactory& engineFactory() {
  static WebView::EngineFactory factory;
  return factory;
}
}  // namespace

void WebView::setContentProvider(ContentProvider provider) { contentProvider() = std::move(provider); }

void WebView::setEngineFactory(EngineFactory factory) { engineFactory() = std::move(factory); }

WebView::WebView() = default;

WebView::WebView(const Rect& frame) : View(frame) {}

WebView::~WebView() = default;

// True when there is no delegate. Callers ask before they cancel or change anything, so a refusal
// leaves the current load and the history as they were.
bool WebView::ask(const net::URLRequest& request, int navigationType, bool byPerson) {
  auto delegate = delegate_.lock();
  return !delegate || delegate->webViewShouldStartLoadWithRequest(*this, request, navigationType, byPerson);
}

void WebView::loadHTMLString(const std::string& html, const std::optional<foundation::URL>& baseURL) {
  auto url = baseURL ? *baseURL : *foundation::URL::parse("about:blank");
  net::URLRequest request(url);
  if (!ask(request, Other)) return;
  cancelLoad();
  // The HTML stays in the entry, so a reload or a return to this page shows it again without the
  // content provider.
  commit(Entry{request, html, baseURL});
}

void WebView::loadRequest(const net::URLRequest& request) {
  if (!ask(request, Other)) return;
  cancelLoad();
  commit(Entry{request, std::nullopt, std::nullopt});
}

void WebView::commit(Entry entry) {
  // A new page drops the pages ahead of the current one.
  if (index_ + 1 < int(history_.size())) history_.erase(history_.begin() + (index_ + 1), history_.end());
  history_.push_back(std::move(entry));
  // With three pages and index_ 0, the two pages ahead go, the new one is added and index_ becomes
  // 1.
  index_ = int(history_.size()) - 1;
  begin(history_.back());
  // Set after begin, which clears it; reload, goBack and goForward call begin directly and so
  // leave it false.
  loadAddedEntry_ = true;
}

void WebView::showPage(std::string html, const std::optional<foundation::URL>& base) {
  html_ = std::move(html);
  baseURL_ = base;
  auto scanned = HTMLLinkScanner::scan(html_);
  links_ = std::move(scanned.links);
  linkBaseHref_ = std::move(scanned.baseHref);
  setNeedsDisplay();
}

void WebView::begin(const Entry& entry) {
  request_ = entry.request;
  loading_ = true;
  loadAddedEntry_ = false;
  unsigned generation = ++loadGeneration_;
  // Looked up at each load, so a view made before the factory was set gets its engine on its next
  // load.
  if (!engine_ && engineFactory()) engine_ = engineFactory()(*this);
  if (engine_) {
    // The engine shows the page and reports its loads.
    showPage(entry.html.value_or(std::string()), entry.baseURL);
    engine_->load(entry.request, entry.html, entry.baseURL);
    return;
  }
  std::optional<foundation::Error> failure;
  if (entry.html) {
    showPage(*entry.html, entry.baseURL);
  } else {
    Content content = contentProvider() ? contentProvider()(entry.request) : Content(std::string());
    // On an error the previous page's HTML and links stay; the delegate hears of the failure
    // later.
    if (auto* error = std::get_if<foundation::Error>(&content))
      failure = *error;
    else
      showPage(std::get<std::string>(std::move(content)), std::nullopt);
  }
  // The events come on later turns of the run loop, as the platform's do; a newer load or a stop
  // makes them stale.
  std::weak_ptr<WebView> weak = sharedAs<WebView>();
  auto& loop = foundation::RunLoop::main();
  // Start and finish are posted one after the other, and the generation is checked again in the
  // second because the delegate may stop or replace the load when told of the start. The weak
  // pointer lets the view go away while an event waits.
  loop.post([weak, generation, failure, &loop] {
    auto self = weak.lock();
    if (!self || self->loadGeneration_ != generation) return;
    if (auto delegate = self->delegate_.lock()) delegate->webViewDidStartLoad(*self);
    loop.post([weak, generation, failure] {
      auto self = weak.lock();
      if (!self || self->loadGeneration_ != generation) return;
      self->loading_ = false;
      self->shownPage_ = true;
      auto delegate = self->delegate_.lock();
      if (!delegate) return;
      if (failure)
        delegate->webViewDidFailLoadWithError(*self, *failure);
      else
        delegate->webViewDidFinishLoad(*self);
    });
  });
}

// Gives a view that already has a page an engine and loads the current entry into it. loading_
// stays as it is: a load still pending gets its reports from the engine, while for a finished page
// they are ignored.
bool WebView::takeEngine() {
  if (engine_ || index_ < 0 || !engineFactory()) return false;
  engine_ = engineFactory()(*this);
  if (!engine_) return false;
  // A load still reporting on its own hands its reports to the engine.
  ++loadGeneration_;
  const Entry& entry = history_[std::size_t(index_)];
  engine_->load(entry.request, entry.html, entry.baseURL);
  return true;
}

void WebView::cancelLoad() {
  if (!loading_) return;
  // Cleared before the delegate is told, so a load it starts from the callback doesn't cancel this
  // one a second time.
  loading_ = false;
  ++loadGeneration_;
  if (auto delegate = delegate_.lock())
    delegate->webViewDidFailLoadWithError(
        *this, foundation::Error(kURLErrorDomain, kCancelledErrorCode, "The operation couldn't be completed."));
}

void WebView::stopLoading() {
  // If the engine reports a failure from within stop, loading_ is already false and cancelLoad
  // adds no second report.
  if (engine_) engine_->stop();
  cancelLoad();
}

void WebView::engineWillLoad(const net::URLRequest& request, bool redirect) {
  if (redirect && index_ >= 0) {
    // A redirect takes the place of the current entry, so going back doesn't land on the address
    // that redirected. The load goes on, with no cancel and no new generation.
    history_[std::size_t(index_)] = Entry{request, std::nullopt, std::nullopt};
    request_ = request;
    return;
  }
  cancelLoad();
  if (index_ + 1 < int(history_.size())) history_.erase(history_.begin() + (index_ + 1), history_.end());
  history_.push_back(Entry{request, std::nullopt, std::nullopt});
  index_ = int(history_.size()) - 1;
  request_ = request;
  loading_ = true;
  loadAddedEntry_ = true;
  ++loadGeneration_;
  showPage(std::string(), std::nullopt);
}

void WebView::engineRedirectRefused() {
  if (!loading_) return;
  // With pages A and B and B the one being loaded, B is removed and A is current again. A reload
  // or a move through the history added no entry, so there the history stays. The history is put
  // right before cancelLoad, so the delegate sees the restored page when told.
  if (loadAddedEntry_ && index_ > 0) {
    history_.erase(history_.begin() + index_, history_.end());
    --index_;
    const Entry& before = history_[std::size_t(index_)];
    request_ = before.request;
    showPage(before.html.value_or(std::string()), before.baseURL);
  }
  loadAddedEntry_ = false;
  cancelLoad();
}

// Leaves loading_ false, so the engine's reports of this load are dropped and the delegate hears
// nothing.
void WebView::engineReloadQuietly() {
  if (!engine_ || index_ < 0 || loading_) return;
  const Entry& entry = history_[std::size_t(index_)];
  engine_->load(entry.request, entry.html, entry.baseURL);
}

void WebView::engineDidStartLoad() {
  if (!loading_) return;
  if (auto delegate = delegate_.lock()) delegate->webViewDidStartLoad(*this);
}

void WebView::engineDidFinishLoad() {
  if (!loading_) return;
  loading_ = false;
  shownPage_ = true;
  if (auto delegate = delegate_.lock()) delegate->webViewDidFinishLoad(*this);
}

void WebView::engineDidFailLoad(const foundation::Error& error) {
  if (!loading_) return;
  loading_ = false;
  shownPage_ = true;
  if (auto delegate = delegate_.lock()) delegate->webViewDidFailLoadWithError(*this, error);
}

void WebView::reload() {
  if (index_ < 0) return;
  // A copy, because ask and cancelLoad call the delegate, which may start another load and change
  // history_.
  Entry entry = history_[std::size_t(index_)];
  if (!ask(entry.request, Reload)) return;
  cancelLoad();
  begin(entry);
}

void WebView::goBack() {
  if (!canGoBack()) return;
  Entry entry = history_[std::size_t(index_ - 1)];
  if (!ask(entry.request, BackForward)) return;
  cancelLoad();
  --index_;
  begin(entry);
}

void WebView::goForward() {
  if (!canGoForward()) return;
  Entry entry = history_[std::size_t(index_ + 1)];
  if (!ask(entry.request, BackForward)) return;
  cancelLoad();
  ++index_;
  begin(entry);
}

// The base is the page's base URL, else the request's; a base href in the page is resolved against
// that. When no base results or resolving fails, the href must parse by itself.
std::optional<foundation::URL> WebView::resolveLink(const HTMLLink& link) const {
  std::optional<foundation::URL> base = baseURL_;
  if (!base && request_) base = request_->url();
  if (!linkBaseHref_.empty())
    base = base ? foundation::URL::resolve(linkBaseHref_, *base) : foundation::URL::parse(linkBaseHref_);
  if (base)
    if (auto resolved = foundation::URL::resolve(link.href, *base)) return resolved;
  return foundation::URL::parse(link.href);
}

// Matches the href as written, then the resolved address, then the link's text. Each pass covers
// all links before the next begins, so an href match wins over an earlier link with that text.
bool WebView::activateLink(const std::string& hrefOrText) {
  const HTMLLink* found = nullptr;
  for (const auto& link : links_)
    if (link.href == hrefOrText) {
      found = &link;
      break;
    }
  if (!found)
    for (const auto& link : links_)
      if (auto url = resolveLink(link); url && url->absoluteString() == hrefOrText) {
        found = &link;
        break;
      }
  if (!found)
    for (const auto& link : links_)
      if (link.text == hrefOrText) {
        found = &link;
        break;
      }
  if (!found) return false;
  auto url = resolveLink(*found);
  return url && navigate(*url, LinkClicked);
}

// Returns true even when the delegate refuses, since the link was still acted on.
bool WebView::navigate(const foundation::URL& url, int navigationType) {
  net::URLRequest request(url);
  request.setMainDocumentURL(url);
  if (!ask(request, navigationType, true)) return true;  // the delegate took it
  cancelLoad();
  commit(Entry{request, std::nullopt, std::nullopt});
  return true;
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  scripts_.push_back(script);
  if (engine_) return engine_->evaluate(script);
  // Without an engine no script runs: the answer is looked up by the script's exact text.
  auto it = answers_.find(script);
  return it == answers_.end() ? defaultAnswer_ : it->second;
}

void WebView::evaluateJavaScriptLater(const std::string& script, std::function<void(const std::string&)> done) {
  if (!engine_) {
    // Here done runs before this method returns, and the call records the script, so it isn't
    // added to scripts_ twice.
    done(stringByEvaluatingJavaScriptFromString(script));
    return;
  }
  scripts_.push_back(script);
  engine_->evaluateLater(script, std::move(done));
}

}  // namespace platform::ui
