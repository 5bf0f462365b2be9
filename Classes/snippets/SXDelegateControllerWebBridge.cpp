// The page bridge: a script injected into the program's own pages reports each key press by navigating to
// a bridge address; the controller keeps its key log from those reports and calls back into the page to
// replace a completed abbreviation.
#include <algorithm>

#include "SXDelegateController.h"
#include "SXEngine.h"
#include "SXSnippet.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/ui/WebView.h"

namespace veltrin {

namespace text = platform::foundation::text;
using Msg = SXDelegateMessage;

// Built once, with the bridge scheme spliced in. Each key press becomes an address made of the
// scheme, the escaped key, the key code and the selection start, while focus changes send "clear";
// handleBridgeRequest takes these apart.
const std::string& SXDelegateController::injectedScript() {
  // Keys are escaped and the expansion unescaped as UTF-8 (encodeURIComponent/decodeURIComponent), so
  // text beyond ASCII arrives as it was typed.
  static const std::string script = std::string(R"JS((function () {
  var scheme = ")JS") + sx::kBridgeScheme + R"JS(";
  window.SXEscape = function (s) {
    return encodeURIComponent(s).replace("+", "%2B").replace("%20", " ").replace("*", "%2A")
        .replace("/", "%2F").replace("@", "%40");
  };
  window.SXKeyPress = function (e) {
    var key = String.fromCharCode(e.charCode);
    var url = scheme + ":/" + SXEscape(key) + "/" + e.keyCode + "/" + e.target.selectionStart;
    setTimeout(function () { window.location = url; }, 1);
  };
  window.SXFocusIn = function (e) {
    e.target.addEventListener("keypress", SXKeyPress, false);
    window.location = scheme + ":/clear";
  };
  window.SXFocusOut = function (e) {
    e.target.removeEventListener("keypress", SXKeyPress, false);
    window.location = scheme + ":/clear";
  };
  window.SXReplace = function (p, n, s) {
    var el = document.activeElement;
    if (!el || el.value === undefined) return;
    var v = el.value;
    var inserted = decodeURIComponent(s);
    el.value = v.substring(0, p - n + 1) + inserted + v.substring(p + 1);
    var caret = p - n + 1 + inserted.length;
    el.setSelectionRange(caret, caret);
    el.focus();
  };
  window.SXSetCursor = function (p) {
    var el = document.activeElement;
    if (el && el.setSelectionRange) el.setSelectionRange(p, p);
  };
  document.addEventListener("DOMFocusIn", SXFocusIn, false);
  document.addEventListener("DOMFocusOut", SXFocusOut, false);
})();)JS";
  return script;
}

// Only pages the program loaded from its own resources get the bridge: a remote page must not be able to
// drive expansions (and through "%clipboard" read the pasteboard).
bool SXDelegateController::isOwnPage(const WebView& view) {
  // The base address is preferred, and the request's address serves only when there is none. A
  // missing address, a path that can't be decoded or an unknown resources directory all count as
  // not our own.
  std::optional<platform::foundation::URL> address = view.baseURL();
  if (!address && view.request()) address = view.request()->url();
  if (!address || address->scheme() != "file") return false;
  auto path = text::replacePercentEscapes(address->path());
  if (!path) return false;
  std::string resources = platform::foundation::Paths::resourcesDirectory();
  if (resources.empty()) return false;
  // Without the final slash, a sibling directory such as "/app/res-old" would match the prefix
  // "/app/res".
  if (resources.back() != '/') resources += '/';
  return path->rfind(resources, 0) == 0 && path->find("/../") == std::string::npos;
}

void SXDelegateController::webViewDidFinishLoad(WebView& view) {
  initController();
  // A newly loaded page has none of the script's functions or listeners, so the script goes in
  // after every load.
  if (isOwnPage(view)) view.stringByEvaluatingJavaScriptFromString(injectedScript());
  if (auto n = next(Msg::WebViewDidFinishLoad)) n->webViewDidFinishLoad(view);
}

void SXDelegateController::webViewDidStartLoad(WebView& view) {
  if (auto n = next(Msg::WebViewDidStartLoad)) n->webViewDidStartLoad(view);
}

void SXDelegateController::webViewDidFailLoadWithError(WebView& view, const platform::foundation::Error& error) {
  if (auto n = next(Msg::WebViewDidFailLoad)) n->webViewDidFailLoadWithError(view, error);
}

// Bridge addresses are messages, not pages: they are never passed to the next delegate, and the
// answer false keeps the current page in place. For other addresses the next delegate decides, and
// without one the load goes ahead.
bool SXDelegateController::webViewShouldStartLoadWithRequest(WebView& view, const platform::net::URLRequest& request,
                                                             int navigationType, bool byPerson) {
  const auto& url = request.url();
  if (url.scheme() != sx::kBridgeScheme) {
    auto n = next(Msg::WebViewShouldStartLoad);
    return n ? n->webViewShouldStartLoadWithRequest(view, request, navigationType, byPerson) : true;
  }
  if (isOwnPage(view)) handleBridgeRequest(view, url.path());
  return false;
}

// Handles one report from the page. The result shows in the key log and in the page, as every path
// returns false.
bool SXDelegateController::handleBridgeRequest(WebView& view, const std::string& rawPath) {
  std::string path = rawPath;
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  std::vector<std::string> parts;
  // Yields at least one part, even for an empty path, so parts[0] always exists. Decoding waits
  // until after the split so that an escaped slash, "%2F", isn't taken for a separator.
  for (std::size_t from = 0;;) {
    std::size_t slash = path.find('/', from);
    parts.push_back(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  auto key = text::replacePercentEscapes(parts[0]);
  if (!key) return false;
  if (!keyLog_) initController();
  // A key report carries a single character, so this word can't be mistaken for typing.
  if (*key == "clear") {
    clearKeyLog();
    return false;
  }
  if (*key == "\b" && !keyLog_->empty()) {
    keyLog_->pop_back();
    return false;
  }
  if (parts.size() < 3) return false;
  // The position is pasted unchanged into the script call below, so it must be one to nine digits
  // and nothing else.
  const std::string& position = parts[2];
  if (position.empty() || position.size() > 9 ||
      !std::all_of(position.begin(), position.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  keyLog_->append(text::toUtf16(*key));
  const bool immediately = expandImmediately();
  if (!immediately) {
    // Without immediate expansion only a space completes an abbreviation. The space is taken off
    // so that the log ends with the abbreviation itself, "brb " becoming "brb", and is put back
    // below when nothing matches.
    if (*key != " ") return false;
    if (keyLog_->size() > 1) keyLog_->pop_back();
  }
  std::shared_ptr<SXSnippet> snippet;
  std::size_t cursor = platform::foundation::NotFound;
  auto expansion = handleAbbreviation(*keyLog_, &snippet, &cursor);
  if (expansion && snippet) {
    // Lengths are in UTF-16 units because that is how the page's strings are indexed. With
    // immediate expansion, "brb" typed into an empty field reports position 2 for its last letter,
    // so SXReplace(2, 3, ...) replaces indexes 0 to 2. The text travels percent-escaped inside the
    // quotes and SXReplace decodes it.
    std::string call = "SXReplace(" + position + ", " +
                       std::to_string(text::utf16Length(snippet->abbreviation())) + ", \"" +
                       text::addPercentEscapes(*expansion, "", "'()!*") + "\")";
    view.stringByEvaluatingJavaScriptFromString(call);
    // The replaced abbreviation must not remain in the log, where it could become part of the next
    // match.
    clearKeyLog();
    playSound();
  } else if (!immediately) {
    keyLog_->push_back(u' ');
  }
  return false;
}

}  // namespace veltrin
