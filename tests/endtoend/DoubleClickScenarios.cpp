// The child that shows what the window driver does with two clicks at one place: a second click there
// within the desktop's double-click time is refused, not made; one made after that time is a click of its
// own; one asked for as a double click is read as one. Each is read from what the page then selects.
#include <cstdlib>

#include "Classes/services/WebViewController.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "WindowScript.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebView.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;

class ClicksApart : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    const char* address = std::getenv("VELTRIN_WORD_PAGE");
    if (!address) return fail("no page for the browser");
    if (!showPage(address)) return fail("the browser did not show its page");
    Point word;
    if (!hands_.pageElementPoint([&] { return page_; }, "word", &word)) return fail("the page's word is not in the window");
    // A refused click tells the child so, as the failure it would be in any other scenario.
    hands_.onRefusal([&](const std::string& why) { child_.report("refused: " + why); });

    hands_.click(word);
    hands_.click(word);
    child_.report("a second click at once: " + std::string(hands_.takeRefusal().empty() ? "made" : "refused") +
                  ", selected '" + selectedOnceSettled() + "'");
    hands_.awaitOwnClick(word);
    hands_.click(word);
    child_.report("a second click after the double-click time: " +
                  std::string(hands_.takeRefusal().empty() ? "made" : "refused") + ", selected '" +
                  selectedOnceSettled() + "'");
    hands_.awaitOwnClick(word);
    hands_.doubleClick(word);
    std::string selected;
    hands_.waitFor([&] { return !(selected = page_->stringByEvaluatingJavaScriptFromString("String(getSelection())")).empty(); },
                   30);
    child_.report("a double click: selected '" + selected + "'");
    return 0;
  }

 private:
  bool showPage(const std::string& address) {
    auto screen = ShellScreens::current().makeWebView(address);
    auto* navigation = dynamic_cast<platform::ui::NavigationController*>(screen.get());
    auto* browser = dynamic_cast<WebViewController*>(navigation ? navigation->topViewController().get() : screen.get());
    if (!browser) return false;
    hands_.onMain([&] {
      screen->setModalPresentationStyle(platform::ui::ViewController::FullScreen);
      child_.delegate().tabBarController()->presentModalViewController(screen, false);
    });
    return hands_.waitFor([&] {
      page_ = browser->webView;
      return page_ && page_->window() && !page_->isLoading() &&
             page_->stringByEvaluatingJavaScriptFromString("document.getElementById('word') ? 'yes' : ''") == "yes";
    }, 60);
  }

  // What the page selects once it has handled every click made so far (a script's answer comes after them).
  std::string selectedOnceSettled() {
    std::string selected;
    hands_.waitFor([&] { return !hands_.inputHeld() && !hands_.touchUnderWay(); }, 30);
    hands_.onMain([&] {
      page_->stringByEvaluatingJavaScriptFromString("0");
      selected = page_->stringByEvaluatingJavaScriptFromString("String(getSelection())");
    });
    return selected;
  }

  std::shared_ptr<platform::ui::WebView> page_;
};

[[maybe_unused]] const bool doubleClickScenariosRegistered = WindowScript::add<ClicksApart>("clicks-apart");

}  // namespace
}  // namespace veltrin::endtoend
