#include "SettingsPopover.h"

#include "Classes/shell/ShellScreens.h"
#include "Classes/timeline/TimeLineView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverDelegate.h"
#include "platform/ui/View.h"

namespace veltrin {

using platform::ui::Popover;

void SettingsPopover::toggle(std::shared_ptr<Popover>& kept, platform::ui::ViewController& from) {
  if (kept && kept->isPopoverVisible()) {
    kept->dismissPopoverAnimated(true);
    return;
  }
  // Another popover left up (the drafts, a pane's photo) would take the settings list's first tap.
  Popover::dismissAllVisible(false);
  auto host = from.view();
  auto navigation = std::make_shared<platform::ui::NavigationController>(ShellScreens::current().makeSettings());
  kept = std::make_shared<Popover>(navigation);
  kept->setDelegate(from.sharedAs<platform::ui::PopoverDelegate>());
  kept->setPopoverContentSize({kWidth, host->bounds().size.height - kHeightMargin});
  // From the timeline screen's own settings button; a screen without one gets it at the left end of its top.
  auto* timeline = dynamic_cast<TimeLineView*>(&from);
  if (timeline && timeline->settingsButton) {
    kept->presentPopoverFromBarButtonItem(timeline->settingsButton, Popover::ArrowAny, true);
  } else {
    kept->presentPopoverFromRect(platform::ui::Rect{0, 0, 44, 44}, host.get(), Popover::ArrowAny, true);
  }
}

}  // namespace veltrin
