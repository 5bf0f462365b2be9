#pragma once
// What a popover asks and tells its delegate; only about a dismissal by the user (a tap outside it),
// never about one made from code.
namespace platform::ui {

class Popover;

class PopoverDelegate {
 public:
  virtual ~PopoverDelegate() = default;
  virtual bool popoverControllerShouldDismissPopover(Popover&) { return true; }
  virtual void popoverControllerDidDismissPopover(Popover&) {}
};

}  // namespace platform::ui
