// The child that looks at the tab a launch lands on, on a real window, before anything is touched: on the
// Lists tab with no list chosen, the picker is up with the account's lists, and the X window shows what
// the program drew.
#include "Classes/lists/MyLists.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "ScreenAgreement.h"
#include "WindowScript.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"

namespace veltrin::endtoend {
namespace {

class ListsAtLaunch : public WindowScript {
 public:
  ListsAtLaunch(ScenarioChild& child, WindowDriver& hands) : WindowScript(child, hands), agreement_(hands) {}

  int run() {
    hands_.tellWhileWaiting([this] { child_.report("still waiting"); });
    if (!hands_.findWindow()) return fail("the window did not show");
    int selected = -1;
    hands_.onMain([&] {
      if (const auto& tabs = child_.delegate().tabBarController()) selected = tabs->selectedIndex();
    });
    child_.report("tab " + std::to_string(selected));
    std::shared_ptr<MyLists> picker;
    const bool listed = hands_.waitFor(
        [&] {
          picker = inPopover<MyLists>();
          return picker && picker->isViewLoaded() && !picker->twitterClient &&
                 picker->tableView->numberOfRowsInSection(0) > 0;
        },
        120);
    hands_.onMain([&] { picker.reset(); });  // screens go on the main thread
    child_.report(listed ? "picker lists" : "picker none");
    if (!listed) return 0;
    std::string detail;
    const double share = agreement_.awaitSame(&detail);
    child_.report(share >= ScreenAgreement::kSameScreen ? "window drawn" : "window differs: " + detail);
    return 0;
  }

 private:
  ScreenAgreement agreement_;
};

[[maybe_unused]] const bool launchTabScenariosRegistered = WindowScript::add<ListsAtLaunch>("lists-at-launch");

}  // namespace
}  // namespace veltrin::endtoend
