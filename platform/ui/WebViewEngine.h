#pragma once
// A real page engine behind a web view (the display's): it shows the pages the view loads, runs the
// scripts its owner evaluates and reports its loads back to the view (WebView::engine…), which keeps the
// history and asks the delegate. Without one the view keeps its pages itself.
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/net/URLRequest.h"

namespace platform::ui {

class WebViewEngine {
 public:
  virtual ~WebViewEngine() = default;
  // Shows `html` with `baseURL` when given, else the page of `request`. The delegate has been asked.
  virtual void load(const net::URLRequest& request, const std::optional<std::string>& html,
                    const std::optional<foundation::URL>& baseURL) = 0;
  virtual void stop() = 0;
  // Runs `script` in the page and answers its result as text (empty on failure).
  virtual std::string evaluate(const std::string& script) = 0;
  // Runs `script` in the page and hands its result to `done` later, on the run loop, without waiting for it
  // meanwhile; an engine that answers at once hands it on at once.
  virtual void evaluateLater(const std::string& script, std::function<void(const std::string&)> done) {
    done(evaluate(script));
  }
  // Draws the page `scale` times its size, as the window draws the screen around it, whatever it loads.
  virtual void setZoom(double scale) { (void)scale; }
};

}  // namespace platform::ui
