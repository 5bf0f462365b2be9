// The child that types on the real window while a composer lies over one whose send failed. It opens the
// composer from Home, types into it and sends, the stand-in holding the post until the parent lets it fail.
// A second composer comes over the first before the failure (handed over by another start), as the failure
// comes in, or once the failure's notice has gone (VELTRIN_E2E_ORDER: while, before, after). Once the
// notice has run out the child types on without a click, and reports what each composer holds and whether
// the window draws what they hold; then it lets the upper composer go and types on again.
#include <cstdlib>

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "ComposerScript.h"
#include "ScreenAgreement.h"
#include "platform/foundation/URL.h"
#include "platform/ui/BarButtonItem.h"
#include "support/ComposeAddress.h"

namespace veltrin::endtoend {
namespace {

class KeysOverAFailedSend : public ComposerScript {
 public:
  using ComposerScript::ComposerScript;

  static std::string given(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
  }

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    const std::string order = given("VELTRIN_E2E_ORDER");
    const std::string lowerText = given("VELTRIN_E2E_TEXT");
    const std::string upperText = given("VELTRIN_E2E_UPPER");

    auto lower = openComposer();
    if (!lower) return fail("the new tweet button opened nothing");
    if (!typeInto(*lower, lowerText)) return fail("the composer did not take the text");
    if (!hands_.clickUntil([&] { return barItem(lower->sendButton()); }, [&] { return lower->sendUnderWay(); }))
      return fail("Send started nothing");
    child_.report("sending");

    std::shared_ptr<ComposeView> upper;
    auto upperShows = [&] {
      auto open = openComposers();
      if (open.size() != 2 || open.front() == lower) return false;
      upper = open.front();
      return upper->isViewLoaded() && upper->view()->window() != nullptr;
    };
    if (order == "while") {
      // The parent hands a second start's address over now.
      if (!hands_.waitFor(upperShows, 120)) return fail("no second composer came");
      hands_.onMain([&] { child_.report("stacked " + upper->TweetText()->text()); });
    }
    // The parent lets the post fail now.
    if (!hands_.waitFor([&] { return !lower->sendUnderWay(); }, 120)) return fail("the send never ended");
    std::string notice;
    hands_.onMain([&] { notice = child_.noticeText(); });
    if (order == "after" && !hands_.waitFor([&] { return child_.noticeText().empty(); }, 30))
      return fail("the failure's notice stayed");
    if (order != "while") {
      // At once, while the failure's notice is up (or once it has gone): the address another start hands over.
      hands_.onMain([&] {
        const std::string address = testing::composeAddress(upperText);
        child_.delegate().handleHandedOverURL(platform::ui::Application::shared(), *platform::foundation::URL::parse(address));
      });
      if (!hands_.waitFor(upperShows, 60)) return fail("no second composer came");
    }
    child_.report("notice " + notice);
    if (!hands_.waitFor([&] { return child_.noticeText().empty(); }, 30)) return fail("the failure's notice stayed");

    // The person types on, with no click: into the composer in front.
    const std::string onTop = " on top";
    hands_.type(onTop);
    hands_.waitFor([&] { return upper->TweetText()->text() == upperText + onTop || lower->TweetText()->text() != lowerText; }, 30);
    hands_.onMain([&] {
      child_.report("upper " + upper->TweetText()->text());
      child_.report("lower " + lower->TweetText()->text());
    });
    std::string detail;
    const double share = ScreenAgreement(hands_).awaitSame(&detail);
    child_.report(share >= ScreenAgreement::kSameScreen ? "window drawn" : "window differs: " + detail);

    // The upper composer goes; the lower one, in front again, takes the keys typed next.
    if (!hands_.clickUntil([&] { return barItem(upper->closeButton()); }, [&] { return sheetUp(); }))
      return fail("the upper composer's Close asked nothing");
    if (!hands_.clickUntil([&] { return sheetButton("Don't Save"); }, [&] { return openComposers().size() == 1; }))
      return fail("the upper composer stayed");
    const std::string below = " below";
    hands_.type(below);
    hands_.waitFor([&] { return lower->TweetText()->text() == lowerText + below; }, 30);
    hands_.onMain([&] { child_.report("lower after " + lower->TweetText()->text()); });
    // The program ends with the lower composer up, as a signal ends it.
    return 0;
  }
};

[[maybe_unused]] const bool stackedComposerScenariosRegistered = WindowScript::add<KeysOverAFailedSend>("keys-over-a-failed-send");

}  // namespace
}  // namespace veltrin::endtoend
