// The child that closes the real window while the composer holds text: it opens the composer from Home,
// types into it, looks at the sheet the composer's own Close puts up, then sends the close a window
// manager's close button sends and answers the sheet that comes with the parent's choice
// (VELTRIN_E2E_CHOICE). It reports whether the program was up with a composer when it started, the sheet it
// was asked, and then whether the program ended or kept the text.
#include <cstdlib>

#include "Classes/compose/ComposeView.h"
#include "Classes/timeline/TimeLineView.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/TextView.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::ActionSheet;
using platform::ui::ControllerTestDriver;
using platform::ui::Point;
using platform::ui::Rect;

class ClosingTheWindow : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    hands_.onMain([&] {
      child_.report(std::string("composer at start ") +
                    (std::dynamic_pointer_cast<ComposeView>(home().modalViewController()) ? "up" : "none"));
    });
    const char* chosen = std::getenv("VELTRIN_E2E_CHOICE");
    const std::string choice = chosen ? chosen : "";
    const char* written = std::getenv("VELTRIN_E2E_TEXT");
    const std::string text = written ? written : "";

    auto composer = openComposer();
    if (!composer) return fail("the new tweet button opened nothing");
    auto& field = *composer->TweetText();
    if (!hands_.clickUntil([&] { return middle(WindowDriver::onScreen(field)); }, [&] { return field.isFirstResponder(); }))
      return fail("the composer's text did not take the keyboard");
    hands_.type(text);
    if (!hands_.waitFor([&] { return field.text() == text; }, 30)) return fail("the composer holds '" + field.text() + "'");

    // The sheet the composer's own Close asks, as the window shows it; Esc answers it as a tap outside would.
    if (!hands_.clickUntil([&] { return barItem(composer->closeButton()); }, [&] { return sheetUp(); }))
      return fail("Close put up no sheet");
    Rect place;
    std::vector<std::uint32_t> asClose;
    if (!hands_.waitForWindow([&] { return (asClose = drawnSheet(&place)).size() > 0; }, 30))
      return fail("the window does not show Close's sheet");
    hands_.keys({"Escape"});
    if (!hands_.waitFor([&] { return !sheetUp(); }, 30)) return fail("Esc left Close's sheet up");

    // The desktop's close: the same sheet at the same place, and the program still running meanwhile.
    if (!hands_.requestClose()) return fail("the close message could not be sent");
    if (!hands_.waitFor([&] { return sheetUp(); }, 30)) return fail("the close asked nothing");
    Rect closePlace;
    bool same = hands_.waitForWindow([&] { return drawnSheet(&closePlace) == asClose && closePlace == place; }, 30);
    std::string titles;
    hands_.onMain([&] {
      if (auto sheet = ControllerTestDriver::visibleSheet())
        for (const auto& title : sheet->buttonTitles()) titles += (titles.empty() ? "" : "|") + title;
    });
    child_.report("asked " + titles + (same ? " as Close asks" : " unlike Close's sheet"));

    bool ended = false;  // main thread
    platform::foundation::NotificationCenter::Token watcher = 0;
    hands_.onMain([&] {
      watcher = platform::foundation::NotificationCenter::defaultCenter().addObserver(
          platform::ui::Application::kWillTerminateNotification, nullptr,
          [&ended](const platform::foundation::Notification&) { ended = true; });
    });
    if (!hands_.clickUntil([&] { return sheetButton(choice); }, [&] { return !sheetUp(); }))
      return fail("\"" + choice + "\" could not be chosen");
    if (choice == "Cancel") {
      // Typed after the answer: the program is still there to take it.
      hands_.type(" still here");
      bool kept = hands_.waitFor([&] { return field.text() == text + " still here" || ended; }, 30);
      hands_.onMain([&] {
        child_.report(ended ? std::string("ended") : kept ? "kept " + field.text() : "holds " + field.text());
      });
    } else {
      hands_.waitFor([&] { return ended; }, 60);
      hands_.onMain([&] { child_.report(ended ? "ended" : "still running"); });
    }
    hands_.onMain([&] { platform::foundation::NotificationCenter::defaultCenter().removeObserver(watcher); });
    return 0;
  }

 private:
  std::shared_ptr<ComposeView> openComposer() {
    std::shared_ptr<ComposeView> sheet;
    auto opened = [&] {
      sheet = std::dynamic_pointer_cast<ComposeView>(home().modalViewController());
      return sheet && sheet->isViewLoaded() && sheet->view()->window();
    };
    return hands_.clickUntil([&] { return barItem(home().newTweetButton); }, opened) ? sheet : nullptr;
  }

  static bool sheetUp() {
    auto sheet = ControllerTestDriver::visibleSheet();
    return sheet && sheet->isVisible();
  }

  // A button of the sheet that is up, where it is drawn; off the screen when there is none.
  static Point sheetButton(const std::string& title) {
    auto sheet = ControllerTestDriver::visibleSheet();
    if (!sheet) return {-1, -1};
    const auto& titles = sheet->buttonTitles();
    for (std::size_t i = 0; i < titles.size(); ++i) {
      if (titles[i] != title) continue;
      auto parts = platform::display::ChromeLayout::actionSheet(*sheet);
      if (i >= parts.buttons.size()) break;
      Rect sheetOnScreen = WindowDriver::onScreen(*sheet);
      return middle(parts.buttons[i].offsetBy(sheetOnScreen.minX(), sheetOnScreen.minY()));
    }
    return {-1, -1};
  }

  // The sheet that is up as the X window shows it, and its place on the screen; empty when none shows.
  std::vector<std::uint32_t> drawnSheet(Rect* place) {
    Rect onScreen;
    bool up = false;
    hands_.onMain([&] {
      auto sheet = ControllerTestDriver::visibleSheet();
      up = sheet && sheet->isVisible();
      if (up) onScreen = WindowDriver::onScreen(*sheet);
    });
    Point corner;
    if (!up || !hands_.windowPoint(onScreen.origin, &corner)) return {};
    *place = onScreen;
    Point far;
    if (!hands_.windowPoint({onScreen.maxX(), onScreen.maxY()}, &far)) return {};
    return hands_.pixels(corner, int(far.x - corner.x), int(far.y - corner.y));
  }
};

[[maybe_unused]] const bool windowCloseScenariosRegistered = WindowScript::add<ClosingTheWindow>("close-window-with-text");

}  // namespace
}  // namespace veltrin::endtoend
