// The child that looks at Home's pane right after a launch, on a real window in landscape with the split
// view, before anything is touched: with stored rows the pane shows the list's first row, whole inside the
// window, its page, header and avatar naming it, and the X window shows what the program drew.
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "ScreenAgreement.h"
#include "WindowScript.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "support/PlainWords.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Rect;

class LaunchPaneByHand : public WindowScript {
 public:
  LaunchPaneByHand(ScenarioChild& child, WindowDriver& hands) : WindowScript(child, hands), agreement_(hands) {}

  int run() {
    if (!hands_.findWindow()) return fail("the window did not show");
    child_.report("window");
    TimeLineView* home = nullptr;
    hands_.onMain([&] { home = dynamic_cast<TimeLineView*>(child_.delegate().tabScreen(0)); });
    if (!home) return fail("no home tab");
    std::string shown;
    const bool agrees = hands_.waitFor([&] { return (shown = paneNow(*home)).starts_with("row 0 "); }, 60);
    child_.report("pane " + shown);
    if (!agrees) return 0;
    std::string detail;
    const double share = agreement_.awaitSame(&detail);
    child_.report(share >= ScreenAgreement::kSameScreen ? "window drawn" : "window differs: " + detail);
    return 0;
  }

 private:
  // What the pane shows now: "row <index> <ID> whole" when every part of it names one row of the list and
  // it lies whole inside the window; else what is missing.
  std::string paneNow(TimeLineView& s) {
    if (!s.isViewLoaded()) return "not loaded";
    if (s.topView->isHidden() || !s.topView->window()) return "hidden";
    auto status = s.activeStatus;
    if (!status) return "no status";
    const auto& list = s.shownList();
    int row = -1;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (list[i] == status) row = static_cast<int>(i);
    const std::string which = "row " + std::to_string(row) + " " + std::to_string(status->ID());
    if (s.fullName->text() != status->name().text()) return which + " header \"" + s.fullName->text() + "\"";
    const std::string page =
        s.tweetContent->stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''");
    for (const auto& word : testing::plainWords(status->tweetText().text()))
      if (page.find(word) == std::string::npos) return which + " page \"" + page + "\"";
    if (s.profileButton->imageForState(platform::ui::Button::Normal).isNull()) return which + " no avatar";
    auto* window = s.topView->window();
    const Rect pane = s.topView->convertRectToView(s.topView->bounds(), nullptr);
    const Rect screen = platform::ui::ViewController::interfaceFrame(window->interfaceOrientation());
    const bool whole = pane.width() > 0 && pane.height() > 0 && pane.minX() >= screen.minX() - 0.5 &&
                       pane.maxX() <= screen.maxX() + 0.5 && pane.minY() >= 0 && pane.maxY() <= screen.maxY() + 0.5;
    return which + (whole ? " whole" : " cut");
  }

  ScreenAgreement agreement_;
};

[[maybe_unused]] const bool launchPaneScenariosRegistered = WindowScript::add<LaunchPaneByHand>("pane-at-launch");

}  // namespace
}  // namespace veltrin::endtoend
