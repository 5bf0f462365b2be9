#pragma once
// A control found in the live view tree (see ControlFinder), worked as a finger works it: every press,
// move and release goes through the display's touch path at the middle of where the control is drawn,
// so a control that is covered, out of its window or wired to nothing fails the test that reaches it.
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Point.h"
#include "platform/graphics/Rect.h"

namespace platform::ui {
class BarItem;
class View;
}  // namespace platform::ui

namespace veltrin::testing {

class FoundControl {
 public:
  FoundControl() = default;  // nothing found
  // `view` is the control, or the view that draws it as one of its own parts (a navigation bar's item, a
  // tab, an alert's or sheet's button, a segment), `frame` the control in `view`'s coordinates.
  FoundControl(std::shared_ptr<platform::ui::View> view, platform::graphics::Rect frame,
               std::shared_ptr<platform::ui::BarItem> item, int partIndex, std::string path);

  explicit operator bool() const { return view_ != nullptr; }
  platform::ui::View* view() const { return view_.get(); }
  template <typename T>
  T* viewAs() const {
    return dynamic_cast<T*>(view_.get());
  }
  // The toolbar, navigation bar or tab bar item, when the control is one.
  platform::ui::BarItem* item() const { return item_.get(); }
  // The button, tab or segment index within the view that draws it; −1 for a control that is a view.
  int partIndex() const { return partIndex_; }
  // Where it is, from the root of the search down, with what it shows.
  const std::string& path() const { return path_; }
  platform::graphics::Rect frameInWindow() const;

  // A press and release at its middle. Returns whether the touch landed on the control (not on a view
  // covering it, not outside its window); the touch is delivered either way, as a finger's would be.
  bool tap(int tapCount = 1) const;
  // Taps the text field, text view or search bar and types `text` a character at a time; false when the
  // control takes no text or a character did not go in.
  bool type(const std::string& text) const;
  // Presses at its middle, moves by `distance` in slow steps and lets go (no glide). Returns whether the
  // press landed on the control.
  bool drag(platform::graphics::Point distance) const;

 private:
  // Where a touch on the control starts, in its window's points; none (and a failure) when it is in no window.
  std::optional<platform::graphics::Point> touchPoint() const;
  bool landsHere(platform::graphics::Point inWindow) const;

  std::shared_ptr<platform::ui::View> view_;
  platform::graphics::Rect frame_;
  std::shared_ptr<platform::ui::BarItem> item_;
  int partIndex_ = -1;
  std::string path_;
};

}  // namespace veltrin::testing
