#include "SettingsPopover.h"

#include "Classes/shell/ShellScreens.h"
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
  for (const auto& other : Popover::visiblePopovers()) other->dismissPopoverAnimated(true);
  auto host = from.view();
  auto navigation = std::make_shared<platform::ui::NavigationController>(ShellScreens::current().makeSettings());
  kept = std::make_shared<Popover>(navigation);
  kept->setDelegate(from.sharedAs<platform::ui::PopoverDelegate>());
  kept->setPopoverContentSize({kWidth, host->bounds().size.height - kHeightMargin});
  // The settings button sits at the left end of the screen's top toolbar.
  kept->presentPopoverFromRect(platform::ui::Rect{0, 0, 44, 44}, host.get(), Popover::ArrowAny, true);
}

}  // namespace veltrin
