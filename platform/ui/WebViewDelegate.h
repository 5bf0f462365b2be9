#pragma once
// What a web view asks and tells its delegate. Every method is optional.
#include "platform/foundation/Error.h"
#include "platform/net/URLRequest.h"

namespace platform::ui {

class WebView;

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  // Asked before every load: the first one and each navigation (link, back/forward, reload). False
  // stops it; nothing else happens then. `byPerson` tells whether a person's own gesture (a click, a key)
  // started it, as the engine tells: a script's click on a link is asked as a clicked link all the same, so
  // only this tells the two apart. The view's own loads, its history and reloads are no person's gesture.
  virtual bool webViewShouldStartLoadWithRequest(WebView&, const net::URLRequest&, int /*navigationType*/,
                                                 bool /*byPerson*/) {
    return true;
  }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  virtual void webViewDidFailLoadWithError(WebView&, const foundation::Error&) {}
};

}  // namespace platform::ui
