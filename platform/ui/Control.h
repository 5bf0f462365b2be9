#pragma once
// The base of buttons, switches, segmented controls and text fields: state flags and target-actions per
// control event. A target is held weakly; an action whose target is gone is skipped.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

class Control : public View {
 public:
  // Control events (the platform's bit values).
  enum Events : std::uint32_t {
    TouchDown = 1u << 0,
    TouchDownRepeat = 1u << 1,
    TouchDragInside = 1u << 2,
    TouchDragOutside = 1u << 3,
    TouchDragEnter = 1u << 4,
    TouchDragExit = 1u << 5,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
    AllTouchEvents = 0x00000FFFu,
    AllEditingEvents = 0x000F0000u,
    AllEvents = 0xFFFFFFFFu,
  };
  // Control states (the platform's values); a state is a combination.
  enum State : int { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };

  using Action = std::function<void(Control& sender)>;

  using View::View;

  // Adds an action for `events`. A null target means the action has no owner to outlive and always runs.
  void addTarget(std::weak_ptr<void> target, Action action, std::uint32_t events);
  template <typename T>
  void addTarget(const std::shared_ptr<T>& target, void (T::*method)(Control&), std::uint32_t events) {
    std::weak_ptr<T> weak = target;
    addTarget(std::weak_ptr<void>(target), [weak, method](Control& sender) {
      if (auto t = weak.lock()) ((*t).*method)(sender);
    }, events);
  }
  template <typename T>
  void addTarget(const std::shared_ptr<T>& target, void (T::*method)(), std::uint32_t events) {
    std::weak_ptr<T> weak = target;
    addTarget(std::weak_ptr<void>(target), [weak, method](Control&) {
      if (auto t = weak.lock()) ((*t).*method)();
    }, events);
  }
  // Removes the actions of `target` (every target when null) for `events`.
  void removeTarget(const void* target, std::uint32_t events = AllEvents);
  // How many actions are registered for any of `events`, live targets or not.
  std::size_t actionCount(std::uint32_t events = AllEvents) const;
  // Runs the actions registered for any of `events`, in order of registration.
  virtual void sendActionsForControlEvents(std::uint32_t events);

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool selected) { selected_ = selected; }
  bool isTracking() const { return tracking_; }
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
  int state() const;

  enum class HorizontalAlignment : int { Center = 0, Left = 1, Right = 2, Fill = 3 };
  enum class VerticalAlignment : int { Center = 0, Top = 1, Bottom = 2, Fill = 3 };
  HorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
  void setContentHorizontalAlignment(HorizontalAlignment a) { horizontalAlignment_ = a; }
  VerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
  void setContentVerticalAlignment(VerticalAlignment a) { verticalAlignment_ = a; }

  // A finger down and up on the control: highlight, touch-down, then touch-up-inside (or -outside).
  void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;
  void touchesMoved(const std::vector<Touch>& touches, const Event& event) override;
  void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
  void touchesCancelled(const std::vector<Touch>& touches, const Event& event) override;

 protected:
  // A completed tap inside the control, before its touch-up-inside actions (switches flip here).
  virtual void didTap() {}

 private:
  struct Registration {
    std::weak_ptr<void> target;
    bool hasTarget = false;
    const void* key = nullptr;
    Action action;
    std::uint32_t events = 0;
  };
  std::vector<Registration> registrations_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  HorizontalAlignment horizontalAlignment_ = HorizontalAlignment::Center;
  VerticalAlignment verticalAlignment_ = VerticalAlignment::Center;
};

}  // namespace platform::ui
