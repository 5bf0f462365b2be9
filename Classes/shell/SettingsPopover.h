#pragma once
// Opens the settings list from a tab screen: a new list in its own navigation controller inside a
// popover, 320 wide and 100 less high than the screen. Asked again while that popover is up, it closes
// it instead; any other popover that is up closes first.
#include <memory>

#include "platform/ui/Popover.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class SettingsPopover {
 public:
  static constexpr double kWidth = 320;
  static constexpr double kHeightMargin = 100;

  // `kept` is the last settings popover, held until the next opening.
  static void toggle(std::shared_ptr<platform::ui::Popover>& kept, platform::ui::ViewController& from);
};

}  // namespace veltrin
