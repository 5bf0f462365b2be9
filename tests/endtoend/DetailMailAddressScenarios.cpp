// The child that reads a status's mail addresses in its detail on a real window: the status (which holds a
// bare address and the same address as a mailto link, posted by a followed account) opens in the detail as
// the program presents it; the page's own links and text are told, then a person clicks the bare address
// and then the mail link. What the program handed to the desktop after both, and the screen on top, are told.
#include <cstdlib>
#include <string>

#include "Classes/detail/TweetViewController.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/MyStatus.h"
#include "WindowScript.h"
#include "platform/display/DesktopOpener.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/WebView.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;

// The page's status paragraph: its links ("href = text", joined by " | ") and its text.
constexpr const char* kLinksScript =
    "(function () { var p = document.querySelector('div[dir=auto]'); if (!p) return '';"
    " return Array.from(p.querySelectorAll('a')).map(function (a) {"
    "   return a.getAttribute('href') + ' = ' + a.textContent; }).join(' | '); })()";
constexpr const char* kTextScript =
    "(function () { var p = document.querySelector('div[dir=auto]'); return p ? p.textContent : ''; })()";
// The first place the status's text holds `words`, over however many of its nodes (links included) they
// run, as a script expression giving a range.
std::string wordsRange(const std::string& words) {
  return "(function () { var p = document.querySelector('div[dir=auto]'); if (!p) return null;"
         " var at = p.textContent.indexOf('" + words + "'); if (at < 0) return null;"
         " var end = at + " + std::to_string(words.size()) + ", seen = 0, started = false, n;"
         " var r = document.createRange(), walk = document.createTreeWalker(p, NodeFilter.SHOW_TEXT);"
         " while ((n = walk.nextNode())) { var length = n.data.length;"
         "   if (!started && at < seen + length) { r.setStart(n, at - seen); started = true; }"
         "   if (started && end <= seen + length) { r.setEnd(n, end - seen); return r; }"
         "   seen += length; } return null; })()";
}

class DetailMailAddressByHand : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    const char* mail = std::getenv("VELTRIN_MAIL_ADDRESS");
    if (!mail) return fail("no mail address given");
    const std::string address = mail, link = "mailto:" + address;
    // Addresses go to the desktop as the program hands them over.
    hands_.onMain([] { platform::display::DesktopOpener::install(); });
    std::shared_ptr<MyStatus> status;
    if (!hands_.waitFor([&] {
          for (const auto& shown : child_.delegate().statuses())
            if (shown && shown->tweetText().text().find(link) != std::string::npos) status = shown;
          return status != nullptr;
        }, 60))
      return fail("no status with the mail link in the home list");

    // Presented as the program presents a status's detail.
    std::shared_ptr<platform::ui::ViewController> screen;
    platform::ui::NavigationController* navigation = nullptr;
    TweetViewController* detail = nullptr;
    hands_.onMain([&] {
      screen = ShellScreens::current().makeTweetDetail(status);
      navigation = dynamic_cast<platform::ui::NavigationController*>(screen.get());
      detail = navigation ? dynamic_cast<TweetViewController*>(navigation->topViewController().get()) : nullptr;
      if (!detail) return;
      screen->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
      child_.delegate().tabBarController()->presentModalViewController(screen, false);
    });
    if (!detail) return fail("the detail did not open");
    auto page = [&]() -> platform::ui::WebView* { return detail->isViewLoaded() ? detail->webView().get() : nullptr; };
    auto script = [&](const std::string& source) { return page()->stringByEvaluatingJavaScriptFromString(source); };
    if (!hands_.waitFor([&] {
          return page() && page()->window() && !page()->isLoading() && script(kTextScript).find(link) != std::string::npos;
        }, 60))
      return fail("the detail's page did not show the status");
    hands_.onMain([&] {
      child_.report("detail links: " + script(kLinksScript));
      child_.report("detail text: " + script(kTextScript));
    });

    std::size_t handedBefore = 0;
    hands_.onMain([&] { handedBefore = platform::ui::Application::shared().openedURLs().size(); });
    // The bare address first: what a click there hits, and the click itself.
    const std::string bare = wordsRange(address);
    std::string hit;
    Point bareAt{-1, -1}, at;
    hands_.onMain([&] {
      hit = script("(function () { var r = " + bare + "; if (!r) return 'nothing';"
                   " var q = r.getBoundingClientRect(); var e = document.elementFromPoint(q.left + q.width / 2,"
                   " q.top + q.height / 2); var a = e && e.closest('a');"
                   " return a ? 'a link to ' + a.getAttribute('href') : 'plain text'; })()");
      bareAt = WindowScript::pageElementPoint(*page(), bare);
    });
    child_.report("bare address hits: " + hit);
    if (bareAt.x < 0 || !hands_.windowPoint(bareAt, &at)) return fail("the bare address is not on the screen");
    hands_.awaitOwnClick(at);
    hands_.click(at);
    // Then the mail link: once it is handed over, the click before it has been taken too.
    const std::string anchor = "document.querySelector('div[dir=auto] a[href^=\"mailto:\"]')";
    auto handed = [&] { return platform::ui::Application::shared().openedURLs().size() > handedBefore; };
    if (!hands_.clickUntil([&] { return WindowScript::pageElementPoint(*page(), anchor, 0.3); }, handed))
      return fail("the mail link handed nothing over");
    hands_.onMain([&] {
      std::string given;
      const auto& all = platform::ui::Application::shared().openedURLs();
      for (std::size_t k = handedBefore; k < all.size(); ++k) given += (given.empty() ? "" : " ") + all[k];
      const bool detailOnTop = navigation->topViewController().get() == detail &&
                               child_.delegate().tabBarController()->modalViewController() == screen;
      child_.report("handed to the desktop: " + given + ", on top: " + (detailOnTop ? "the detail" : "another screen"));
    });
    return 0;
  }
};

[[maybe_unused]] const bool detailMailAddressRegistered =
    WindowScript::add<DetailMailAddressByHand>("detail-mail-address-by-hand");

}  // namespace
}  // namespace veltrin::endtoend
