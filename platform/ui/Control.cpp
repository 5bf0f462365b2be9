/*
 * Turns touches on a control into highlight changes and control events, and runs the actions
 * registered for those events. A touch counts from touchesBegan on an enabled control, which sets
 * tracking_, until it ends or is cancelled; moves and ends without tracking are ignored. Each
 * touch handler updates the flags first and sends its events last, so an action sees the new
 * state.
 */
#include "platform/ui/Control.h"

#include <algorithm>

namespace platform::ui {

void Control::addTarget(std::weak_ptr<void> target, Action action, std::uint32_t events) {
  Registration r;
  r.hasTarget = !target.expired();
  // Taken before the move below, which empties target. removeTarget compares this address and does
  // not dereference it.
  r.key = target.lock().get();
  r.target = std::move(target);
  r.action = std::move(action);
  r.events = events;
  registrations_.push_back(std::move(r));
}

// Clears bits rather than whole entries: an action registered for TouchDown and TouchUpInside (1 |
// 64 = 65) keeps 1 after TouchUpInside is removed, and an entry goes once no bit is left.
void Control::removeTarget(const void* target, std::uint32_t events) {
  for (auto& r : registrations_)
    if (!target || r.key == target) r.events &= ~events;
  registrations_.erase(std::remove_if(registrations_.begin(), registrations_.end(),
                                      [](const Registration& r) { return r.events == 0; }),
                       registrations_.end());
}

std::size_t Control::actionCount(std::uint32_t events) const {
  return std::size_t(std::count_if(registrations_.begin(), registrations_.end(),
                                   [events](const Registration& r) { return (r.events & events) != 0; }));
}

// Because a copy is walked, an action removed by an earlier one still runs in this round. An entry
// runs once per call even when several of its bits match.
void Control::sendActionsForControlEvents(std::uint32_t events) {
  // Holds the control through the loop, as an action may drop its last owner.
  auto keepSelf = sharedAs<Control>();
  auto registrations = registrations_;  // an action may add or remove actions
  for (auto& r : registrations) {
    if ((r.events & events) == 0) continue;
    std::shared_ptr<void> target = r.target.lock();
    if (r.hasTarget && !target) continue;  // the target is gone
    if (r.action) r.action(*this);
  }
}

int Control::state() const {
  int s = Normal;
  if (highlighted_) s |= Highlighted;
  if (!enabled_) s |= Disabled;
  if (selected_) s |= Selected;
  return s;
}

void Control::touchesBegan(const std::vector<Touch>& touches, const Event&) {
  if (!enabled_) return;
  tracking_ = true;
  setHighlighted(true);
  bool repeat = !touches.empty() && touches.front().tapCount() > 1;
  sendActionsForControlEvents(repeat ? (TouchDown | TouchDownRepeat) : TouchDown);
}

void Control::touchesMoved(const std::vector<Touch>& touches, const Event&) {
  if (!tracking_ || touches.empty()) return;
  bool inside = pointInside(touches.front().locationInView(this), nullptr);
  setHighlighted(inside);
  sendActionsForControlEvents(inside ? TouchDragInside : TouchDragOutside);
}

void Control::touchesEnded(const std::vector<Touch>& touches, const Event&) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  bool inside = !touches.empty() && pointInside(touches.front().locationInView(this), nullptr);
  // A control disabled during the touch reports TouchUpOutside even with the finger inside.
  if (inside && enabled_) {
    auto keep = sharedAs<Control>();
    didTap();
    sendActionsForControlEvents(TouchUpInside);
  } else {
    sendActionsForControlEvents(TouchUpOutside);
  }
}

void Control::touchesCancelled(const std::vector<Touch>&, const Event&) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(TouchCancel);
}

}  // namespace platform::ui
