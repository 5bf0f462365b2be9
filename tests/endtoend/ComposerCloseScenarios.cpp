// The child that closes a composer of the real window while its post is out, the stand-in holding the
// post's reply: it types the parent's text, sends, and (at once, or after a person's pause of 1.5 s)
// presses Esc or clicks Close; it reports what the composer shows then, lets the parent release the
// reply, and reports whether the composer closed, asked (answering "Don't Save") or went back to editing.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "Classes/compose/ComposeView.h"
#include "ComposerScript.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;

class ClosingAComposerDuringItsPost : public ComposerScript {
 public:
  using ComposerScript::ComposerScript;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    const std::string how = environment("VELTRIN_E2E_HOW");
    auto composer = openComposer();
    if (!composer) return fail("the new tweet button opened nothing");
    if (!typeInto(*composer, environment("VELTRIN_E2E_TEXT"))) return fail("the composer did not take the text");
    if (!hands_.clickUntil([&] { return barItem(composer->sendButton()); }, [&] { return composer->sending(); }))
      return fail("Send posted nothing");
    child_.report("sending");
    // A person's pause while the post is out, not a wait for an effect: the stand-in holds the post until the
    // parent lets it go, after Esc or Close has been seen, so no load can make the post land first.
    if (environment("VELTRIN_E2E_WHEN") == "after 1.5 s") std::this_thread::sleep_for(std::chrono::milliseconds(1500));

    unsigned long pressed = 0;
    hands_.onMain([&] { pressed = hands_.pressesHandled(); });
    if (how == "Esc") {
      hands_.keys({"Escape"});
    } else {
      Point closeItem{-1, -1};
      hands_.onMain([&] { closeItem = barItem(composer->closeButton()); });
      Point inWindow;
      if (!hands_.windowPoint(closeItem, &inWindow)) return fail("Close is not on the window");
      hands_.click(inWindow);
    }
    // A click on the counter, which takes no touch, comes after the key or click: once the window has
    // handed it on, Esc or Close has been acted on.
    Point counter{-1, -1};
    hands_.onMain([&] { counter = middle(WindowDriver::onScreen(*composer->charsLeft())); });
    Point counterInWindow;
    if (!hands_.windowPoint(counter, &counterInWindow)) return fail("the counter is not on the window");
    hands_.awaitOwnClick(counterInWindow);
    hands_.click(counterInWindow);
    if (!hands_.waitFor([&] { return hands_.pressesHandled() > pressed + (how == "Esc" ? 0 : 1); }, 60))
      return fail(how + " was never handled");
    child_.report("after " + how + " " + shows(*composer));

    // The parent lets the stand-in answer now: the composer closes as after a send, asks, or (when Close
    // never acted) is back to editing with the failure shown.
    const bool ended = hands_.waitFor(
        [&] { return !composer->presentingViewController() || sheetUp() || composer->sendButton()->isEnabled(); }, 120);
    if (!ended) return fail("the composer neither closed nor asked: " + shows(*composer));
    bool closed = false, asked = false;
    hands_.onMain([&] {
      closed = !composer->presentingViewController();
      asked = sheetUp();
    });
    if (closed) {
      child_.report("then closed");
      return 0;
    }
    if (!asked) {
      child_.report("then editing " + shows(*composer));
      return 0;
    }
    // Read as the question comes up: the failure's notice goes after its two seconds.
    const std::string asking = shows(*composer);
    Rect place;
    const bool drawn = hands_.waitForWindow([&] { return !drawnSheet(&place).empty(); }, 30);
    child_.report(std::string("then asked ") + (drawn ? "drawn " : "not drawn ") + asking);
    if (!hands_.clickUntil([&] { return sheetButton("Don't Save"); }, [&] { return !composer->presentingViewController(); }))
      return fail("\"Don't Save\" did not close the composer");
    child_.report("answered");
    return 0;
  }

 private:
  // The sheet up (its titles), the notice, whether Send is usable and the text (main thread).
  std::string shows(ComposeView& composer) {
    std::string line;
    hands_.onMain([&] {
      line = "sheet " + (sheetUp() ? sheetTitles() : std::string("none")) + " notice " + child_.noticeText() +
             " send " + (composer.sendButton()->isEnabled() ? "on" : "off") + " text " + composer.TweetText()->text();
    });
    return line;
  }
};

[[maybe_unused]] const bool composerCloseScenarioRegistered =
    WindowScript::add<ClosingAComposerDuringItsPost>("close-composer-during-post");

}  // namespace
}  // namespace veltrin::endtoend
