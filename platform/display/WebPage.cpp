#include "platform/display/WebPage.h"

#include <webkit/webkit.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include "platform/display/PageKeyLedger.h"
#include "platform/display/WebProcessFolders.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/JoinedLettersFace.h"
#include "platform/graphics/TextEngine.h"
#include "platform/net/AsciiText.h"
#include "platform/net/URLError.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keyboard.h"

namespace platform::display {

namespace {

std::string& serviceCA() {
  static std::string path;
  return path;
}

std::function<void(const std::string&)>& reporter() {
  static std::function<void(const std::string&)> report;
  return report;
}

std::set<std::string>& ownSchemes() {
  static std::set<std::string> schemes;
  return schemes;
}

// The schemes the bundle claims (the engine hands them over in lower case).
std::set<std::string> bundleSchemes() {
  std::set<std::string> schemes;
  std::string path = foundation::Paths::resourcePath("Info.plist");
  auto info = path.empty() ? std::nullopt : foundation::PropertyList::readFile(path);
  if (!info) return schemes;
  const foundation::Value& types = (*info)["CFBundleURLTypes"];
  if (!types.asArray()) return schemes;
  for (const foundation::Value& type : *types.asArray()) {
    const foundation::Value& list = type["CFBundleURLSchemes"];
    if (!list.asArray()) continue;
    for (const foundation::Value& scheme : *list.asArray())
      if (scheme.isString()) schemes.insert(net::ascii::lowercase(scheme.stringValue()));
  }
  return schemes;
}

// How much a web or network process may grow before it lets its caches go: a page of ours takes a few
// megabytes; past a third of this the process drops what it keeps for speed, past half all it can.
constexpr guint kEngineProcessMemoryLimitMB = 160;

WebKitMemoryPressureSettings* memoryPressure() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, kEngineProcessMemoryLimitMB);
  return settings;
}

// The pages' own context, alive until the process ends: the engine's default one is disposed by an exit
// handler that talks to the display, which may be gone by then. Its sandboxed processes inherit the
// program's font setup (FONTCONFIG_FILE) and must be able to read it and its caches, or they find no
// configuration at all; the sandbox takes folders only before its first process starts. The folders the
// sandbox leaves in the runtime folder are the program's to remove (WebProcessFolders).
WebKitWebContext* context() {
  static WebKitWebContext* shared = [] {
    WebKitMemoryPressureSettings* pressure = memoryPressure();
    auto* made = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    for (const std::string& folder : graphics::TextEngine::shared().configFolders()) {
      std::error_code error;
      if (std::filesystem::is_directory(folder, error)) webkit_web_context_add_path_to_sandbox(made, folder.c_str(), TRUE);
    }
    WebProcessFolders::shared().begin();
    return made;
  }();
  return shared;
}

// One session for every page: nothing kept on disk, nothing downloaded.
WebKitNetworkSession* session() {
  static WebKitNetworkSession* shared = [] {
    WebKitMemoryPressureSettings* pressure = memoryPressure();
    webkit_network_session_set_memory_pressure_settings(pressure);  // before the network process starts
    webkit_memory_pressure_settings_free(pressure);
    WebKitNetworkSession* made = webkit_network_session_new_ephemeral();
    g_signal_connect(made, "download-started",
                     G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }),
                     nullptr);
    return made;
  }();
  return shared;
}

// Addresses the engine itself loads; it never loads any other.
bool isWebScheme(const std::string& scheme) {
  return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "about" || scheme == "data";
}

// An address as the engine writes it: host in lower case, no default port, dot segments resolved, a slash
// after a bare host, ... Its decisions and reports name a load so, whatever spelling the load was given.
std::string engineForm(const std::string& uri) {
  WebKitURIRequest* request = webkit_uri_request_new(uri.c_str());
  const char* form = webkit_uri_request_get_uri(request);
  std::string result = form ? form : uri;
  g_object_unref(request);
  return result;
}

std::string hostOf(const std::string& uri) {
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return {};
  const char* host = g_uri_get_host(parsed);
  std::string result = host ? host : "";
  g_uri_unref(parsed);
  return result;
}

// Whether `certificate` chains to the stand-in's CA (validity included; the host is the one it is
// allowed for).
bool chainsToServiceCA(GTlsCertificate* certificate) {
  if (serviceCA().empty() || !certificate) return false;
  GTlsCertificate* ca = g_tls_certificate_new_from_file(serviceCA().c_str(), nullptr);
  if (!ca) return false;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GTlsCertificateFlags flags = g_tls_certificate_verify(certificate, nullptr, ca);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_object_unref(ca);
  return flags == 0;
}

// Link addresses as pages write them may hold blanks inside ("hash:// #tag"). The platform's web views
// follow such links with the blanks percent-encoded; this engine takes them for no address at all and a
// click on them does nothing. So blanks inside the href values of the page's tags are encoded before the
// page loads (those around the address stay: the engine drops them itself). Text, comments and other
// attributes' values stay as written, so a page's text that reads "href='…'" is no address.
std::string withLinkBlanksEncoded(const std::string& html) {
  std::string out;
  out.reserve(html.size() + 16);
  const std::size_t size = html.size();
  auto skipBlanks = [&](std::size_t at) {
    while (at < size && g_ascii_isspace(html[at])) ++at;
    return at;
  };
  bool inTag = false;
  std::size_t i = 0;
  while (i < size) {
    const char c = html[i];
    if (!inTag) {
      inTag = c == '<' && i + 1 < size && g_ascii_isalpha(html[i + 1]);
      out += c;
      ++i;
      continue;
    }
    if (c == '>') {
      inTag = false;
    } else if (c == '"' || c == '\'') {
      // Another attribute's value, whole.
      const std::size_t end = std::min(html.find(c, i + 1), size - 1);
      out.append(html, i, end + 1 - i);
      i = end + 1;
      continue;
    } else if (g_ascii_isspace(html[i - 1]) && i + 4 <= size && g_ascii_strncasecmp(html.c_str() + i, "href", 4) == 0) {
      std::size_t j = skipBlanks(i + 4);
      const char quote = j < size && html[j] == '=' ? html[j = skipBlanks(j + 1)] : '\0';
      const std::size_t end = quote == '"' || quote == '\'' ? html.find(quote, j + 1) : std::string::npos;
      if (end == std::string::npos) {
        out.append(html, i, j - i);
        i = j;
        continue;
      }
      out.append(html, i, j + 1 - i);
      const std::string value = html.substr(j + 1, end - j - 1);
      const std::size_t first = value.find_first_not_of(' '), last = value.find_last_not_of(' ');
      for (std::size_t k = 0; k < value.size(); ++k) {
        if (value[k] == ' ' && first != std::string::npos && k > first && k < last)
          out += "%20";
        else
          out += value[k];
      }
      out += quote;
      i = end + 1;
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

// Text inputs in a page are the engine's, not the view tree's: a script of ours, in a world of its own
// that the page cannot reach, tells when one takes or gives up the focus, so that the keyboard comes and
// goes for them as for the program's own fields.
constexpr const char* kFocusWorld = "veltrin-input-focus";
constexpr const char* kFocusChannel = "inputFocus";
constexpr const char* kFocusScript = R"JS((function () {
  var typed = ['text', 'password', 'email', 'search', 'tel', 'url', 'number'];
  function takesText(node) {
    if (!node || node.nodeType !== 1 || node.disabled || node.readOnly) return false;
    if (node.isContentEditable || node.localName === 'textarea') return true;
    return node.localName === 'input' && typed.indexOf((node.type || 'text').toLowerCase()) >= 0;
  }
  function tell(focused) { window.webkit.messageHandlers.inputFocus.postMessage(focused); }
  document.addEventListener('focusin', function (event) { if (takesText(event.target)) tell(true); }, true);
  document.addEventListener('focusout', function (event) { if (takesText(event.target)) tell(false); }, true);
})();)JS";
// Tells each key press the document takes, for the window's ledger of what the page still owes
// (InputOrder): from the document's start, so that no key typed while it loads goes untold.
constexpr const char* kKeyChannel = "keyTaken";
constexpr const char* kKeyScript = R"JS(window.addEventListener('keydown', function (event) {
  if (event.isTrusted) window.webkit.messageHandlers.keyTaken.postMessage(true);
}, true);)JS";
// The copy, cut, paste and select-all keys: Ctrl+C, Ctrl+X, Ctrl+V and Ctrl+A, and the desktop's Ctrl+Insert,
// Shift+Delete and Shift+Insert. A letter is the one the key types where that is of the Latin script (ü, ö, ä
// and ı are themselves, and no shortcut), else the one at the key's place (a Russian or Greek layout), which
// the engine's own keys miss when no layout of the keyboard types it: such a key is carried out by the window
// (the channel names what to do). Undo (Ctrl+Z) and redo (Ctrl+Shift+Z, Ctrl+Y) the window carries out
// under every layout, as the engine binds neither the same way. Only a person's keys are acted on: a key
// event a script made is left as it is.
// Copy and cut take only what is selected: with nothing selected (a caret in a field, a click on empty page,
// a password field) the engine would put an empty text on the desktop's clipboard, so the keys do nothing
// there. A cut of page text nobody can delete copies it, which the engine leaves to the window.
constexpr const char* kClipboardKeyChannel = "clipboardKey";
constexpr const char* kClipboardKeyScript = R"JS(window.addEventListener('keydown', function (event) {
  if (!event.isTrusted || event.altKey || event.metaKey) return;
  var typed = event.key || '', latin = /^\p{Script=Latin}$/u.test(typed);
  var byPlace = !latin && /^\p{L}$/u.test(typed) && /^Key[A-Z]$/.test(event.code || '');
  var letter = latin ? typed.toLowerCase() : byPlace ? event.code.charAt(3).toLowerCase() : '';
  var action = '';
  if (event.ctrlKey)
    action = {c: 'copy', x: 'cut', v: 'paste', a: 'selectAll', z: event.shiftKey ? 'redo' : 'undo', y: 'redo'}[letter] ||
             (event.key === 'Insert' && !event.shiftKey ? 'copy' : '');
  else if (event.shiftKey)
    action = event.key === 'Delete' ? 'cut' : event.key === 'Insert' ? 'paste' : '';
  if (!action) return;
  function carryOut(what) {
    event.preventDefault();
    window.webkit.messageHandlers.clipboardKey.postMessage(what);
  }
  if (action === 'undo' || action === 'redo') return carryOut(action);
  if (action === 'copy' || action === 'cut') {
    var active = document.activeElement, selected = false, editable = false;
    if (active && (active.localName === 'input' || active.localName === 'textarea')) {
      if (active.type !== 'password') {
        var start = null, end = null;
        try {
          start = active.selectionStart;
          end = active.selectionEnd;
        } catch (error) {
          start = null;
        }
        // An email, number or date input has no selection offsets: the document's selection holds its text.
        selected = typeof start === 'number' ? start !== end : String(window.getSelection()).length > 0;
      }
      editable = !active.readOnly && !active.disabled;
    } else {
      var selection = window.getSelection();
      selected = !!selection && !selection.isCollapsed && selection.toString().length > 0;
      editable = !!(active && active.isContentEditable);
    }
    if (!selected) return event.preventDefault();
    if (action === 'cut' && !editable) return carryOut('copy');
  }
  if (byPlace) carryOut(action);
}, true);)JS";

}  // namespace

struct WebPage::Impl : std::enable_shared_from_this<Impl> {
  ui::WebView& view;
  WebKitWebView* web = nullptr;
  // The load asked by the view itself: its first decision is already answered, and the engine's
  // reports about the page before it are stale until it starts. Its address is kept in the engine's form.
  bool ownLoad = false;
  std::string ownURI;
  bool ownDecisionPending = false;
  bool awaitingStart = false;
  // The engine asks again for each load of the view's own (for a page given as a string, for its base),
  // and two such asks for one address cannot be told apart: so while one waits for its ask, the view's
  // next load waits here (a later one replacing it) and goes to the engine in its place.
  struct OwnLoad {
    std::string uri;
    std::optional<std::string> html;
    bool hasBase = false;
  };
  std::optional<OwnLoad> waiting;
  // What the engine found wrong with the certificate it refused last (GTlsCertificateFlags), if it did.
  std::optional<unsigned> certificateRefused;
  // The last navigation allowed: the engine's own address lags behind it when the load starts.
  std::string allowedURI;
  // A redirect was refused since the last load started.
  bool redirectRefused = false;
  // The load under way has shown a page of its own (the engine no longer shows the one before it).
  bool committedSinceStart = false;
  // The engine cancelled the page of the load under way by itself, telling no failure. It does so for a
  // redirect to an address on disk, just before that redirect ends its process; it reports nothing else of it.
  bool pageCancelledByEngine = false;
  std::vector<WebKitPolicyDecision*> pending;
  // Whether a text input of the page holds the focus, as its script last told.
  bool inputFocused = false;
  // Whether the engine view is the one prepared ahead and has shown no page of ours yet.
  bool onPreparedPage = false;

  explicit Impl(ui::WebView& owner) : view(owner) {}

  void inputFocusChanged(bool focused) {
    if (focused == inputFocused) return;
    inputFocused = focused;
    if (focused) ui::Keyboard::willShow();
    else ui::Keyboard::willHide();
  }

  std::weak_ptr<Impl> weak() { return weak_from_this(); }

  void post(std::function<void(Impl&)> task) {
    std::weak_ptr<Impl> self = weak();
    foundation::RunLoop::main().post([self, task = std::move(task)] {
      if (auto impl = self.lock()) task(*impl);
    });
  }

  void settle(WebKitPolicyDecision* decision, bool use) {
    auto it = std::find(pending.begin(), pending.end(), decision);
    if (it == pending.end()) return;
    pending.erase(it);
    if (use) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
  }

  // The engine is given the address in its own form, the one its decision will name.
  const std::string& loadOwn(const std::string& uri) {
    ownLoad = true;
    ownDecisionPending = true;
    awaitingStart = true;
    ownURI = engineForm(uri);
    return ownURI;
  }

  void issue(const OwnLoad& load) {
    const std::string& uri = loadOwn(load.uri);
    if (load.html) {
      webkit_web_view_load_html(web, withLinkBlanksEncoded(*load.html).c_str(), load.hasBase ? uri.c_str() : nullptr);
      return;
    }
    WebKitURIRequest* engineRequest = webkit_uri_request_new(uri.c_str());
    webkit_web_view_load_request(web, engineRequest);
    g_object_unref(engineRequest);
  }

  void ask(OwnLoad load) {
    if (ownDecisionPending) waiting = std::move(load);
    else issue(load);
  }

  void issueWaiting() {
    if (!waiting) return;
    OwnLoad next = std::move(*waiting);
    waiting.reset();
    issue(next);
  }

  // The engine's process went away: a decision it had still to ask for never comes, so nothing waits
  // for it, and a load under way never ends on its own: it fails, saying how the process ended (the next
  // load starts a new process).
  void processGone(int reason) {
    ownDecisionPending = false;
    if (waiting) {
      issueWaiting();
      return;
    }
    if (!view.isLoading()) return;
    awaitingStart = true;  // what the engine still says of that load is stale
    allowedURI.clear();
    // A load that set out from a page, had shown nothing of its own yet and whose page the engine cancelled
    // by itself: its process ended on where that load was redirected (an address on disk), which it asks
    // nobody about. The load went nowhere, and the page before comes back, in a new process. Any other end
    // fails the load.
    if (!committedSinceStart && pageCancelledByEngine && view.loadSetOutFromAPage()) {
      view.engineRedirectRefused();
      restorePageBefore();
      return;
    }
    view.engineDidFailLoad(WebPage::processEndedError(reason));
  }

  // The engine no longer shows the view's page (it emptied it, or its process ended): it loads it again,
  // quietly, the view neither asked nor told.
  void restorePageBefore() {
    const char* shown = webkit_web_view_get_uri(web);
    if (!shown || !view.request() || engineForm(view.request()->url().absoluteString()) != shown)
      view.engineReloadQuietly();
  }

  // An address of ours reached from a page (the sign-in's callback): to the program's URL handling, never
  // into the page. Any other program's address stays here: the page hands nothing to the desktop by itself,
  // only its view's delegate does, for a person's click.
  static void handOver(const std::string& uri) {
    auto url = foundation::URL::parse(uri);
    if (url && ownSchemes().count(net::ascii::schemeOf(uri))) ui::Application::shared().handleURL(*url);
  }

  // A refused redirect goes nowhere. Only the main frame's load fails for it (a frame's redirect refused
  // leaves the page's load as it was), and that failure tells the view.
  void refuse(WebKitPolicyDecision* decision, bool redirect) {
    settle(decision, false);
    if (redirect) redirectRefused = true;
  }

  void decideNavigation(WebKitPolicyDecision* decision, bool newWindow, std::string uri, std::string method, int type,
                        bool redirect, bool byPerson) {
    if (!newWindow && !redirect && ownDecisionPending && uri == ownURI) {
      ownDecisionPending = false;
      if (waiting) {
        // Replaced before it started: the newer load goes in its place.
        settle(decision, false);
        issueWaiting();
        return;
      }
      settle(decision, true);
      return;
    }
    auto url = foundation::URL::parse(uri);
    if (!url) {
      refuse(decision, redirect);
      return;
    }
    net::URLRequest request(*url);
    if (!method.empty()) request.setHTTPMethod(method);
    request.setMainDocumentURL(*url);
    bool allowed = view.engineShouldStartLoad(request, redirect ? ui::WebView::Other : type, byPerson && !redirect);
    if (!allowed) {
      refuse(decision, redirect);
      return;
    }
    if (!isWebScheme(net::ascii::schemeOf(uri))) {
      refuse(decision, redirect);
      handOver(uri);
      return;
    }
    if (newWindow) {
      // No second window: an allowed new window opens in this view.
      settle(decision, false);
      view.engineWillLoad(request, false);
      loadOwn(uri);
      webkit_web_view_load_uri(web, uri.c_str());
      return;
    }
    if (redirect) view.engineWillLoad(request, true);
    else allowedURI = uri;
    settle(decision, true);
  }

  void started(const std::string& uri) {
    if (ownDecisionPending) return;  // the page before ours
    awaitingStart = false;
    redirectRefused = false;
    committedSinceStart = false;
    pageCancelledByEngine = false;
    if (ownLoad) {
      ownLoad = false;
    } else if (auto url = foundation::URL::parse(allowedURI.empty() ? uri : allowedURI)) {
      view.engineWillLoad(net::URLRequest(*url), false);
    }
    allowedURI.clear();
    view.engineDidStartLoad();
  }

  // The engine cancelled the page at `uri`. Only one the view still loads counts: a load the view stopped or
  // replaced awaits its successor, and an earlier page of the same load has another address.
  void pageCancelled(const std::string& uri) {
    if (awaitingStart || !view.isLoading() || !view.request()) return;
    if (engineForm(view.request()->url().absoluteString()) == uri) pageCancelledByEngine = true;
  }

  // The address the page ended up at, after redirects the view may not have seen.
  void committed(const std::string& uri) {
    redirectRefused = false;  // the main frame's redirects come before its page; a frame's after it
    if (awaitingStart || uri.empty()) return;
    committedSinceStart = true;
    // Some addresses the engine refuses without a failure (a port it will not connect to): it shows an
    // empty document in the page's place. The load failed, and the view keeps its address for Reload.
    if (uri == "about:blank" && view.isLoading() && view.request() &&
        engineForm(view.request()->url().absoluteString()) != uri) {
      awaitingStart = true;  // what the engine still says of that load is stale
      std::string asked = view.request()->url().absoluteString();
      view.engineDidFailLoad(net::URLError::make(net::URLError::CannotConnectToHost, asked, hostOf(asked)));
      return;
    }
    auto url = foundation::URL::parse(uri);
    if (url && (!view.request() || engineForm(view.request()->url().absoluteString()) != uri))
      view.engineWillLoad(net::URLRequest(*url), true);
  }

  void failed(const std::string& uri, const std::string& domain, int code, const std::string& message,
              std::optional<unsigned> certificate) {
    if (awaitingStart) return;
    if (std::exchange(redirectRefused, false)) {
      // The load went nowhere: the page before it stays, with its address and its place in the history.
      awaitingStart = true;
      view.engineRedirectRefused();
      return;
    }
    if (domain == "WebKitNetworkError" && code == WEBKIT_NETWORK_ERROR_CANCELLED) return;  // stopped or replaced
    // The engine refuses a redirect of a web page to an address of another scheme by itself, asking nobody
    // (ftp, a script, data; it may even empty the page first): the failing address is the redirect's, or the
    // refusal is the engine's own. That load went nowhere too, and the page before stays, shown again if the
    // engine emptied it.
    const std::string loading = view.request() ? net::ascii::schemeOf(view.request()->url().absoluteString()) : "";
    const std::string failing = net::ascii::schemeOf(uri);
    const bool webLoad = loading == "http" || loading == "https";
    const bool redirectedAway = webLoad && ((failing != "http" && failing != "https") || domain == "WebKitInternal");
    if (redirectedAway) {
      const bool fromAPage = view.loadSetOutFromAPage();
      awaitingStart = true;
      view.engineRedirectRefused();
      if (fromAPage) restorePageBefore();
      return;
    }
    if (domain == "WebKitPolicyError" && code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) {
      // An address the engine cannot parse (a port written twice or out of range, a blank in the host)
      // or whose scheme it does not know: the load fails as the platform's does for such an address.
      const long long platformCode = isWebScheme(net::ascii::schemeOf(uri)) ? net::URLError::BadURL : net::URLError::UnsupportedURL;
      view.engineDidFailLoad(net::URLError::make(platformCode, uri, hostOf(uri)));
      return;
    }
    if (domain == "WebKitPolicyError") {
      view.engineDidFailLoad(foundation::Error("WebKitErrorDomain", code, message));
      return;
    }
    if (certificate) {
      view.engineDidFailLoad(net::URLError::make(WebPage::certificateErrorCode(*certificate), uri, hostOf(uri)));
      return;
    }
    view.engineDidFailLoad(WebPage::loadError(uri, domain, code, message));
  }
};

namespace {

using Impl = WebPage::Impl;

Impl* implOf(gpointer data) { return static_cast<Impl*>(data); }

gboolean decidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
  Impl* impl = implOf(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // What the engine cannot show would be a download: never.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (webkit_response_policy_decision_is_mime_type_supported(response)) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  const char* method = webkit_uri_request_get_http_method(request);
  bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
  int navigationType = int(webkit_navigation_action_get_navigation_type(action));
  bool redirect = webkit_navigation_action_is_redirect(action);
  bool byPerson = webkit_navigation_action_is_user_gesture(action);
  // The view's delegate is asked on the run loop; the engine waits for the answer.
  g_object_ref(decision);
  impl->pending.push_back(decision);
  impl->post([decision, newWindow, uri = std::string(uri ? uri : ""), method = std::string(method ? method : ""),
              navigationType, redirect, byPerson](Impl& self) {
    self.decideNavigation(decision, newWindow, uri, method, navigationType, redirect, byPerson);
  });
  return TRUE;
}

void loadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
  Impl* impl = implOf(data);
  const char* current = webkit_web_view_get_uri(web);
  std::string uri = current ? current : "";
  switch (event) {
    case WEBKIT_LOAD_STARTED: impl->post([uri](Impl& self) { self.started(uri); }); break;
    case WEBKIT_LOAD_COMMITTED:
      // The page that held a focused input is gone, and its script with it.
      impl->post([uri](Impl& self) {
        self.inputFocusChanged(false);
        self.committed(uri);
      });
      break;
    case WEBKIT_LOAD_FINISHED:
      impl->post([](Impl& self) {
        if (self.awaitingStart) return;
        if (reporter()) reporter()(std::exchange(self.onPreparedPage, false) ? "page shown on the prepared page" : "page shown");
        self.view.engineDidFinishLoad();
      });
      break;
    default: break;
  }
}

gboolean loadFailed(WebKitWebView*, WebKitLoadEvent, const char* failingURI, GError* error, gpointer data) {
  Impl* impl = implOf(data);
  std::optional<unsigned> certificate = std::exchange(impl->certificateRefused, std::nullopt);
  std::string domain = error ? g_quark_to_string(error->domain) : "";
  int code = error ? error->code : 0;
  std::string message = error && error->message ? error->message : "";
  impl->post([uri = std::string(failingURI ? failingURI : ""), domain, code, message, certificate](Impl& self) {
    self.failed(uri, domain, code, message, certificate);
  });
  return TRUE;  // no error page of the engine's own
}

gboolean tlsErrors(WebKitWebView* web, const char* failingURI, GTlsCertificate* certificate, GTlsCertificateFlags flags,
                   gpointer data) {
  Impl* impl = implOf(data);
  std::string host = hostOf(failingURI ? failingURI : "");
  if (host.empty() || !chainsToServiceCA(certificate)) {
    impl->certificateRefused = unsigned(flags);
    return FALSE;
  }
  webkit_network_session_allow_tls_certificate_for_host(webkit_web_view_get_network_session(web), certificate,
                                                         host.c_str());
  // The view asked for this address already; load it again now that its certificate is known.
  impl->loadOwn(failingURI);
  webkit_web_view_load_uri(web, failingURI);
  return TRUE;
}

GtkWidget* noWindow(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void pageFailed(WebKitWebResource* resource, GError* error, gpointer data) {
  if (!error || error->domain != WEBKIT_NETWORK_ERROR || error->code != WEBKIT_NETWORK_ERROR_CANCELLED) return;
  auto impl = static_cast<std::weak_ptr<Impl>*>(data)->lock();
  const char* uri = webkit_web_resource_get_uri(resource);
  if (impl) impl->post([uri = std::string(uri ? uri : "")](Impl& self) { self.pageCancelled(uri); });
}

// The page a load fetches (not what the page itself loads): how it ends tells what the engine did with it.
void resourceStarted(WebKitWebView* web, WebKitWebResource* resource, WebKitURIRequest*, gpointer data) {
  if (resource != webkit_web_view_get_main_resource(web)) return;
  g_signal_connect_data(resource, "failed", G_CALLBACK(pageFailed), new std::weak_ptr<Impl>(implOf(data)->weak()),
                        [](gpointer owner, GClosure*) { delete static_cast<std::weak_ptr<Impl>*>(owner); },
                        GConnectFlags(0));
}

void processTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
  implOf(data)->post([reason](Impl& self) { self.processGone(int(reason)); });
}

void inputFocusMessage(WebKitUserContentManager*, JSCValue* value, gpointer data) {
  bool focused = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  implOf(data)->post([focused](Impl& self) { self.inputFocusChanged(focused); });
}

}  // namespace

foundation::Error WebPage::loadError(const std::string& uri, const std::string& domain, int code,
                                     const std::string& message) {
  using net::URLError;
  std::optional<long long> platformCode;
  if (domain == "g-resolver-error-quark") platformCode = URLError::CannotFindHost;
  if (domain == "g-tls-error-quark") platformCode = URLError::SecureConnectionFailed;
  if (domain == "g-io-error-quark") {
    switch (code) {
      case G_IO_ERROR_CANCELLED: platformCode = URLError::Cancelled; break;
      case G_IO_ERROR_TIMED_OUT: platformCode = URLError::TimedOut; break;
      case G_IO_ERROR_NETWORK_UNREACHABLE: platformCode = URLError::NotConnectedToInternet; break;
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE: platformCode = URLError::CannotConnectToHost; break;
      // Closed or reset by the server, a broken pipe, or ended before the whole answer came.
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_PARTIAL_INPUT: platformCode = URLError::NetworkConnectionLost; break;
      default: break;
    }
  }
  if (domain == "WebKitNetworkError" && code == WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL) platformCode = URLError::UnsupportedURL;
  if (domain == "WebKitNetworkError" && code == WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST) platformCode = URLError::ResourceUnavailable;
  if (domain == "WebKitNetworkError" && code == WEBKIT_NETWORK_ERROR_CANCELLED) platformCode = URLError::Cancelled;
  if (platformCode) return URLError::make(*platformCode, uri, hostOf(uri));
  // The platform has no code for it: the engine's own says what happened.
  foundation::Dictionary info;
  info.set(URLError::kFailingURLStringKey, foundation::Value(uri));
  return foundation::Error(domain, code, message, std::move(info));
}

long long WebPage::certificateErrorCode(unsigned flags) {
  using net::URLError;
  if (flags & G_TLS_CERTIFICATE_UNKNOWN_CA) return URLError::ServerCertificateHasUnknownRoot;
  if (flags & G_TLS_CERTIFICATE_EXPIRED) return URLError::ServerCertificateHasBadDate;
  if (flags & G_TLS_CERTIFICATE_NOT_ACTIVATED) return URLError::ServerCertificateNotYetValid;
  return URLError::ServerCertificateUntrusted;
}

foundation::Error WebPage::processEndedError(int reason) {
  const char* how = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory"
                                                                         : "was ended";
  const int code = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? ui::WebView::ProcessCrashed
                   : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? ui::WebView::ProcessOutOfMemory
                                                                        : ui::WebView::ProcessEnded;
  return foundation::Error(ui::WebView::kWebProcessErrorDomain, code, std::string("The page's web process ") + how + ".");
}

void WebPage::configure() {
  if (const char* ca = std::getenv("VELTRIN_SERVICE_CA"); ca && serviceCA().empty()) serviceCA() = ca;
  ownSchemes() = bundleSchemes();
}

void WebPage::install() {
  configure();
  ui::WebView::setEngineFactory([](ui::WebView& view) { return std::make_shared<WebPage>(view); });
}

void WebPage::uninstall() { ui::WebView::setEngineFactory({}); }

void WebPage::setServiceCA(const std::string& path) { serviceCA() = path; }

void WebPage::setOwnSchemes(const std::set<std::string>& schemes) {
  ownSchemes().clear();
  for (const auto& scheme : schemes) ownSchemes().insert(net::ascii::lowercase(scheme));
}

namespace {

void keyTaken(WebKitUserContentManager*, JSCValue*, gpointer web) {
  if (PageKeyLedger* ledger = PageKeyLedger::of(web); ledger && ledger->owes()) ++ledger->taken;
}

// Keys handed to a document that went are owed no more.
void keysOwedNoMore(WebKitWebView* web) {
  if (PageKeyLedger* ledger = PageKeyLedger::of(web)) ledger->settle();
}

void ledgerLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) keysOwedNoMore(web);
}

void ledgerProcessGone(WebKitWebView* web, WebKitWebProcessTerminationReason, gpointer) { keysOwedNoMore(web); }

// Runs `source` in every frame of the view's pages, in our world that the pages cannot reach, telling the
// window through `channel`; the view's content manager.
WebKitUserContentManager* addOwnScript(WebKitWebView* web, const char* channel, const char* source,
                                       WebKitUserScriptInjectionTime when) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web);
  webkit_user_content_manager_register_script_message_handler(content, channel, kFocusWorld);
  WebKitUserScript* script =
      webkit_user_script_new_for_world(source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, when, kFocusWorld, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  return content;
}

void keepKeyLedger(WebKitWebView* web) {
  PageKeyLedger::attach(web);
  WebKitUserContentManager* content = addOwnScript(web, kKeyChannel, kKeyScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  g_signal_connect(content, (std::string("script-message-received::") + kKeyChannel).c_str(), G_CALLBACK(keyTaken), web);
  g_signal_connect(web, "load-changed", G_CALLBACK(ledgerLoadChanged), nullptr);
  g_signal_connect(web, "web-process-terminated", G_CALLBACK(ledgerProcessGone), nullptr);
}

void clipboardKeyPressed(WebKitUserContentManager*, JSCValue* value, gpointer web) {
  char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
  const std::string asked = text ? text : "";
  g_free(text);
  const char* command = asked == "copy" ? WEBKIT_EDITING_COMMAND_COPY
                        : asked == "cut" ? WEBKIT_EDITING_COMMAND_CUT
                        : asked == "paste" ? WEBKIT_EDITING_COMMAND_PASTE
                        : asked == "selectAll" ? WEBKIT_EDITING_COMMAND_SELECT_ALL
                        : asked == "undo" ? WEBKIT_EDITING_COMMAND_UNDO
                        : asked == "redo" ? WEBKIT_EDITING_COMMAND_REDO
                                          : nullptr;
  if (command) webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(web), command);
}

void guardClipboardKeys(WebKitWebView* web) {
  WebKitUserContentManager* content =
      addOwnScript(web, kClipboardKeyChannel, kClipboardKeyScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START);
  g_signal_connect_object(content, (std::string("script-message-received::") + kClipboardKeyChannel).c_str(),
                          G_CALLBACK(clipboardKeyPressed), web, GConnectFlags(0));
}

// The program's own pages, alive: a new one is made related to one of them, which puts it in their web
// process, so all of them share one. A page kept apart (a browser's, the sign-in page) is related to none
// and gets a process of its own, apart from ours and from every other.
std::vector<WebKitWebView*>& ownViews() {
  static std::vector<WebKitWebView*> views;
  return views;
}

bool isOwn(WebKitWebView* web) { return std::find(ownViews().begin(), ownViews().end(), web) != ownViews().end(); }

void ownViewGone(gpointer, GObject* gone) {
  auto& views = ownViews();
  views.erase(std::remove(views.begin(), views.end(), reinterpret_cast<WebKitWebView*>(gone)), views.end());
}

void countAsOwn(WebKitWebView* web) {
  if (isOwn(web)) return;
  ownViews().push_back(web);
  g_object_weak_ref(G_OBJECT(web), ownViewGone, nullptr);
}

// A page that goes takes its view out of the group at once: the engine may hold the view a while longer,
// and a new page is never related to one nobody shows.
void forgetOwn(WebKitWebView* web) {
  if (!isOwn(web)) return;
  g_object_weak_unref(G_OBJECT(web), ownViewGone, nullptr);
  ownViewGone(nullptr, G_OBJECT(web));
}

enum class PageGroup { Own, Apart };

// An engine view as every page has it: our settings, the shared context and session, the focus script;
// in our own pages' web process, or apart from it.
WebKitWebView* newEngineView(PageGroup group = PageGroup::Own) {
  WebKitSettings* settings = webkit_settings_new();
  // Scripts run, but none of the page's own: its markup's scripts and handlers are dropped as it is read.
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_enable_javascript_markup(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Each view its own content manager: a related view would otherwise be given its relative's.
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  WebKitWebView* relative = group == PageGroup::Apart || ownViews().empty() ? nullptr : ownViews().front();
  auto* web = WEBKIT_WEB_VIEW(relative ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", relative, "settings", settings,
                                                      "user-content-manager", manager, nullptr)
                                       : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context(), "network-session",
                                                      session(), "settings", settings, "user-content-manager", manager,
                                                      nullptr));
  g_object_unref(manager);
  g_object_unref(settings);
  g_object_ref_sink(web);
  if (group == PageGroup::Own) countAsOwn(web);
  addOwnScript(web, kFocusChannel, kFocusScript, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END);
  keepKeyLedger(web);
  guardClipboardKeys(web);
  return web;
}

// The page started ahead of need, until a WebPage takes it over. Its engine process may fail to start or
// end before then (a crash, a machine out of memory): the page is made again, a bounded number of times.
struct Prepared {
  WebKitWebView* web = nullptr;
  std::function<void()> ready;
  int made = 0;
  // Whether it has a page loaded (its engine process started), or is the view alone.
  bool loaded = true;
};

Prepared& prepared() {
  static Prepared page;
  return page;
}

constexpr int kPreparedPageMakings = 4;

void tellPages(const std::string& line) {
  if (reporter()) reporter()(line);
}

void loadPrepared(WebKitWebView* web);

// Always apart: while pages of ours are alive they have their process already, and the prepared page waits
// for the first outside page (the browser's, the sign-in page); with none alive it goes to whichever page
// comes first.
WebKitWebView* newPreparedView() { return newEngineView(PageGroup::Apart); }

// The program's own pages name this face (graphics::kJoinedLettersFamily) after their text's font, for a
// letter followed by a zero-width character (ZWSP, ZWNJ, ZWJ, word joiner, BOM): the engine draws the pair
// from one font as one character, and Liberation Sans, which stands for Helvetica here, has none of those
// characters, while the font the engine falls back on has no Latin letters, so the letter was lost. This
// face has both, in a like design; only for the letters Liberation Sans covers: other scripts' fonts carry
// the zero-width characters themselves.
const std::string kOwnPagesStyle =
    std::string("@font-face {font-family: \"") + graphics::kJoinedLettersFamily +
    "\"; src: local(\"WenQuanYi Micro Hei\"); "
    "unicode-range: U+0020-024F, U+0370-03FF, U+0400-04FF, U+1E00-1EFF, U+200B-200D, U+2060, U+FEFF;}\n";

void addOwnPagesStyle(WebKitWebView* web) {
  WebKitUserStyleSheet* sheet =
      webkit_user_style_sheet_new(kOwnPagesStyle.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                  WEBKIT_USER_STYLE_LEVEL_AUTHOR, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(web), sheet);
  webkit_user_style_sheet_unref(sheet);
}

// The prepared page's process is gone or its load failed: a new page takes its place in the window (the
// caller's run loop, never inside the engine's handler).
void preparedPageEnded(WebKitWebView* web, const std::string& why) {
  Prepared& page = prepared();
  if (page.web != web) return;  // taken over, or made again already
  g_signal_handlers_disconnect_matched(web, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &page);
  GtkWidget* old = GTK_WIDGET(web);
  GtkWidget* parent = gtk_widget_get_parent(old);
  if (page.made >= kPreparedPageMakings) {
    tellPages("prepared page ended (" + why + "): not made again after " + std::to_string(page.made) + " tries");
    if (parent && GTK_IS_OVERLAY(parent)) gtk_overlay_remove_overlay(GTK_OVERLAY(parent), old);
    else if (parent) gtk_widget_unparent(old);
    page.web = nullptr;
    g_object_unref(web);
    return;
  }
  tellPages("prepared page ended (" + why + "): making it again, try " + std::to_string(page.made + 1) + " of " +
            std::to_string(kPreparedPageMakings));
  page.web = newPreparedView();
  GtkWidget* made = GTK_WIDGET(page.web);
  // Where the window kept the page out of sight, the new one lies the same way.
  if (parent && GTK_IS_OVERLAY(parent)) {
    int width = -1, height = -1;
    gtk_widget_get_size_request(old, &width, &height);
    gtk_widget_set_opacity(made, gtk_widget_get_opacity(old));
    gtk_widget_set_can_target(made, gtk_widget_get_can_target(old));
    gtk_widget_set_size_request(made, width, height);
    gtk_widget_set_halign(made, gtk_widget_get_halign(old));
    gtk_widget_set_valign(made, gtk_widget_get_valign(old));
    gtk_overlay_remove_overlay(GTK_OVERLAY(parent), old);
    gtk_overlay_add_overlay(GTK_OVERLAY(parent), made);
  } else if (parent) {
    gtk_widget_unparent(old);
  }
  g_object_unref(web);
  loadPrepared(page.web);
}

void preparedLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_signal_handlers_disconnect_by_func(web, reinterpret_cast<gpointer>(preparedLoadChanged), &prepared());
  if (auto ready = std::move(prepared().ready)) foundation::RunLoop::main().post(std::move(ready));
}

gboolean preparedLoadFailed(WebKitWebView* web, WebKitLoadEvent, const char*, GError* error, gpointer) {
  // The load's end follows its failure: ready waits for the page made again to load.
  g_signal_handlers_disconnect_by_func(web, reinterpret_cast<gpointer>(preparedLoadChanged), &prepared());
  std::string why = "its load failed: " + std::string(error && error->message ? error->message : "no reason given");
  g_object_ref(web);
  foundation::RunLoop::main().post([web, why] {
    preparedPageEnded(web, why);
    g_object_unref(web);
  });
  return TRUE;
}

void preparedProcessEnded(WebKitWebView* web, WebKitWebProcessTerminationReason reason, gpointer) {
  std::string why = reason == WEBKIT_WEB_PROCESS_CRASHED              ? "its web process crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "its web process ran out of memory"
                                                                         : "its web process was ended";
  g_object_ref(web);
  foundation::RunLoop::main().post([web, why] {
    preparedPageEnded(web, why);
    g_object_unref(web);
  });
}

// The prepared page shows nothing a person would see (white on the page's white) while its text still
// sets the engine's fonts up.
constexpr const char* kPreparedPage = "<!DOCTYPE html><html><body><p style=\"color:#fff\">Aa</p></body></html>";

void loadPrepared(WebKitWebView* web) {
  Prepared& page = prepared();
  ++page.made;
  if (page.ready) g_signal_connect(web, "load-changed", G_CALLBACK(preparedLoadChanged), &page);
  g_signal_connect(web, "load-failed", G_CALLBACK(preparedLoadFailed), &page);
  g_signal_connect(web, "web-process-terminated", G_CALLBACK(preparedProcessEnded), &page);
  std::string base = "file://" + foundation::Paths::resourcesDirectory() + "/";
  webkit_web_view_load_html(web, kPreparedPage, base.c_str());
}

// Empties the prepared page's document: what it showed was only ours, to set the engine up.
constexpr const char* kBlankingScript =
    "document.documentElement.replaceChildren(document.createElement('head'), document.createElement('body'))";

// The longest a page taken over stays out of sight waiting for the engine to empty it: an engine that
// does not answer by then has its page shown all the same (it shows nothing a person would see).
constexpr guint kBlankingMilliseconds = 2000;

gboolean showTaken(gpointer web) {
  gtk_widget_set_opacity(GTK_WIDGET(web), 1);
  return G_SOURCE_REMOVE;
}

void blanked(GObject* web, GAsyncResult* result, gpointer) {
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(web), result, nullptr)) g_object_unref(value);
  showTaken(web);
  g_object_unref(web);
}

// The prepared page, now the caller's. None of its content may show as the caller's page (a load that
// fails leaves the page before it): its load stops and its document empties, as blank as a new page's,
// before the page comes into sight.
WebKitWebView* takePrepared() {
  Prepared& page = prepared();
  WebKitWebView* web = std::exchange(page.web, nullptr);
  if (web) {
    g_signal_handlers_disconnect_matched(web, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &page);
    GtkWidget* widget = GTK_WIDGET(web);
    if (GtkWidget* parent = gtk_widget_get_parent(widget)) {
      if (GTK_IS_OVERLAY(parent)) gtk_overlay_remove_overlay(GTK_OVERLAY(parent), widget);
      else gtk_widget_unparent(widget);
    }
    if (page.loaded) {
      webkit_web_view_stop_loading(web);
      webkit_web_view_evaluate_javascript(web, kBlankingScript, -1, nullptr, nullptr, nullptr, blanked, g_object_ref(web));
      g_timeout_add_full(G_PRIORITY_DEFAULT, kBlankingMilliseconds, showTaken, g_object_ref(web), g_object_unref);
    } else {
      showTaken(web);  // it never showed anything
    }
    gtk_widget_set_can_target(widget, TRUE);
    gtk_widget_set_size_request(widget, -1, -1);
    gtk_widget_set_halign(widget, GTK_ALIGN_FILL);
    gtk_widget_set_valign(widget, GTK_ALIGN_FILL);
  }
  if (auto ready = std::move(page.ready)) foundation::RunLoop::main().post(std::move(ready));
  return web;
}

}  // namespace

void WebPage::prepare(std::function<void()> ready) {
  Prepared& page = prepared();
  if (page.web) return;
  // With pages of ours alive the engine is set up already: the view alone is made ahead, for the first
  // outside page, with no page loaded and so no web process of its own until that page loads.
  page.made = 0;
  page.loaded = ownViews().empty();
  if (!page.loaded) {
    page.web = newPreparedView();
    if (ready) foundation::RunLoop::main().post(std::move(ready));
    return;
  }
  page.ready = std::move(ready);
  page.web = newPreparedView();
  loadPrepared(page.web);
}

GtkWidget* WebPage::preparedWidget() { return prepared().web ? GTK_WIDGET(prepared().web) : nullptr; }

void WebPage::reportTo(std::function<void(const std::string&)> report) { reporter() = std::move(report); }

WebPage::WebPage(ui::WebView& view) : impl_(std::make_shared<Impl>(view)) {
  // A page kept apart always takes the prepared page. One of ours takes it only while none of ours is
  // alive, and makes its process theirs; else it joins their process and the prepared page stays for the
  // first outside page.
  const bool apart = view.showsOutsidePages();
  if (apart || ownViews().empty()) impl_->web = takePrepared();
  if (impl_->web && !apart) countAsOwn(impl_->web);
  impl_->onPreparedPage = impl_->web != nullptr;
  if (!impl_->web) impl_->web = newEngineView(apart ? PageGroup::Apart : PageGroup::Own);
  if (!apart) addOwnPagesStyle(impl_->web);
  Impl* impl = impl_.get();
  g_signal_connect(impl_->web, "decide-policy", G_CALLBACK(decidePolicy), impl);
  g_signal_connect(impl_->web, "load-changed", G_CALLBACK(loadChanged), impl);
  g_signal_connect(impl_->web, "load-failed", G_CALLBACK(loadFailed), impl);
  g_signal_connect(impl_->web, "load-failed-with-tls-errors", G_CALLBACK(tlsErrors), impl);
  g_signal_connect(impl_->web, "create", G_CALLBACK(noWindow), impl);
  g_signal_connect(impl_->web, "web-process-terminated", G_CALLBACK(processTerminated), impl);
  g_signal_connect(impl_->web, "resource-load-started", G_CALLBACK(resourceStarted), impl);
  g_signal_connect(webkit_web_view_get_user_content_manager(impl_->web),
                   (std::string("script-message-received::") + kFocusChannel).c_str(), G_CALLBACK(inputFocusMessage),
                   impl);
}

WebPage::~WebPage() {
  Impl& impl = *impl_;
  g_signal_handlers_disconnect_by_data(impl.web, impl_.get());
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(impl.web), impl_.get());
  // A page that goes with an input focused takes the keyboard with it, once the caller is done.
  if (impl.inputFocused) foundation::RunLoop::main().post([] { ui::Keyboard::willHide(); });
  // A decision dropped unanswered would count as allowed.
  for (WebKitPolicyDecision* decision : impl.pending) {
    webkit_policy_decision_ignore(decision);
    g_object_unref(decision);
  }
  impl.pending.clear();
  webkit_web_view_stop_loading(impl.web);
  if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(impl.web))) {
    if (GTK_IS_OVERLAY(parent)) gtk_overlay_remove_overlay(GTK_OVERLAY(parent), GTK_WIDGET(impl.web));
    else gtk_widget_unparent(GTK_WIDGET(impl.web));
  }
  // A page apart has its process to itself: it ends with the page, rather than when the engine gets to it.
  if (!isOwn(impl.web)) webkit_web_view_terminate_web_process(impl.web);
  forgetOwn(impl.web);
  g_object_unref(impl.web);
}

void WebPage::load(const net::URLRequest& request, const std::optional<std::string>& html,
                   const std::optional<foundation::URL>& baseURL) {
  if (html) impl_->ask({baseURL ? baseURL->absoluteString() : "about:blank", html, baseURL.has_value()});
  else impl_->ask({request.url().absoluteString(), std::nullopt, false});
}

void WebPage::stop() {
  impl_->awaitingStart = true;  // what the stopped load still reports is stale
  // A stopped load may never be asked for: the next load goes straight to the engine.
  impl_->ownDecisionPending = false;
  impl_->waiting.reset();
  webkit_web_view_stop_loading(impl_->web);
}

namespace {

struct Evaluation {
  bool done = false;
  bool abandoned = false;
  std::string result;
};

// A finished evaluation's result as text; empty for none, a failure or a page gone.
std::string answerOf(GObject* source, GAsyncResult* result) {
  std::string answer;
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) {
    if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
      char* text = jsc_value_to_string(value);
      answer = text ? text : "";
      g_free(text);
    }
    g_object_unref(value);
  }
  if (error) g_error_free(error);
  return answer;
}

void evaluated(GObject* source, GAsyncResult* result, gpointer data) {
  auto* evaluation = static_cast<Evaluation*>(data);
  evaluation->result = answerOf(source, result);
  evaluation->done = true;
  if (evaluation->abandoned) delete evaluation;
}

using Answer = std::function<void(const std::string&)>;

void answeredLater(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Answer> done(static_cast<Answer*>(data));
  foundation::RunLoop::main().post([done = std::move(*done), answer = answerOf(source, result)] { done(answer); });
}

}  // namespace

void WebPage::evaluateLater(const std::string& script, std::function<void(const std::string&)> done) {
  webkit_web_view_evaluate_javascript(impl_->web, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                      answeredLater, new Answer(std::move(done)));
}

std::string WebPage::evaluate(const std::string& script) {
  Impl& impl = *impl_;
  auto* evaluation = new Evaluation;
  webkit_web_view_evaluate_javascript(impl.web, script.c_str(), gssize(script.size()), nullptr, nullptr, nullptr,
                                      evaluated, evaluation);
  // Only GLib's sources turn while waiting: the run loop's work waits for the answer.
  bool late = false;
  guint timer = g_timeout_add(guint(kScriptSeconds * 1000), +[](gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &late);
  while (!evaluation->done && !late) g_main_context_iteration(nullptr, TRUE);
  if (!late) g_source_remove(timer);
  if (!evaluation->done) {
    evaluation->abandoned = true;
    return {};
  }
  std::string result = std::move(evaluation->result);
  delete evaluation;
  return result;
}

void WebPage::setZoom(double scale) {
  if (scale > 0 && webkit_web_view_get_zoom_level(impl_->web) != scale) webkit_web_view_set_zoom_level(impl_->web, scale);
}

GtkWidget* WebPage::widget() const { return GTK_WIDGET(impl_->web); }

std::string WebPage::currentURI() const {
  const char* uri = webkit_web_view_get_uri(impl_->web);
  return uri ? uri : "";
}

}  // namespace platform::display
