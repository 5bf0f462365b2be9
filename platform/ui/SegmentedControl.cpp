/*
 * Keeps a row of segments in a vector beside the index of the selected one, and adjusts that index
 * when segments come and go so that it stays with its segment. The getters answer an empty, false
 * or zero value for an index out of range, and the setters ignore one. A tap goes through
 * tapSegment, which hands over to setSelectedSegmentIndex unless the control is momentary.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

namespace platform::ui {

SegmentedControl::SegmentedControl() : Control(Rect()) {}

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) : Control(Rect()) {
  for (const auto& title : titles) segments_.push_back(Segment{title, {}, true, 0});
  setFrame(Rect(0, 0, 100.0 * double(titles.size()), 44));
}

void SegmentedControl::insertSegment(const std::string& title, int index, bool) {
  index = std::clamp(index, 0, numberOfSegments());
  segments_.insert(segments_.begin() + index, Segment{title, {}, true, 0});
  // With segment 1 selected, an insert at 0 or 1 moves the selection to 2 and an insert at 2
  // leaves it. No selection is -1, below every clamped index, so it stays as it is.
  if (selected_ >= index) ++selected_;
}

void SegmentedControl::insertSegment(const Image& image, int index, bool) {
  index = std::clamp(index, 0, numberOfSegments());
  segments_.insert(segments_.begin() + index, Segment{{}, image, true, 0});
  if (selected_ >= index) ++selected_;
}

void SegmentedControl::removeSegment(int index, bool) {
  if (!valid(index)) return;
  segments_.erase(segments_.begin() + index);
  // The index changes here directly, so a removal sends no value-changed event.
  if (selected_ == index)
    selected_ = kNoSegment;
  else if (selected_ > index)
    --selected_;
}

void SegmentedControl::removeAllSegments() {
  segments_.clear();
  selected_ = kNoSegment;
}

std::string SegmentedControl::titleForSegment(int index) const {
  return valid(index) ? segments_[std::size_t(index)].title : std::string();
}

void SegmentedControl::setTitle(const std::string& title, int index) {
  if (valid(index)) segments_[std::size_t(index)].title = title;
}

Image SegmentedControl::imageForSegment(int index) const { return valid(index) ? segments_[std::size_t(index)].image : Image(); }

void SegmentedControl::setImage(const Image& image, int index) {
  if (valid(index)) segments_[std::size_t(index)].image = image;
}

bool SegmentedControl::isEnabledForSegment(int index) const { return valid(index) && segments_[std::size_t(index)].enabled; }

void SegmentedControl::setEnabledForSegment(bool enabled, int index) {
  if (valid(index)) segments_[std::size_t(index)].enabled = enabled;
}

double SegmentedControl::widthForSegment(int index) const { return valid(index) ? segments_[std::size_t(index)].width : 0; }

void SegmentedControl::setWidth(double width, int index) {
  if (valid(index)) segments_[std::size_t(index)].width = width;
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
  if (index != kNoSegment && !valid(index)) return;
  // An unchanged index stops here, so a handler that sets the same index again does not start
  // another event.
  if (index == selected_) return;
  selected_ = index;
  setNeedsDisplay();
  sendActionsForControlEvents(ValueChanged);
}

bool SegmentedControl::tapSegment(int index) {
  if (!isEnabled() || !isEnabledForSegment(index)) return false;
  // Holds the control through the handlers, since the momentary branch still writes to it after
  // they return.
  auto keep = sharedAs<SegmentedControl>();
  if (momentary_) {
    // Set directly so that handlers can read which segment was tapped; clearing it afterwards lets
    // the next tap on the same segment send an event too.
    selected_ = index;
    sendActionsForControlEvents(ValueChanged);
    selected_ = kNoSegment;
    return true;
  }
  setSelectedSegmentIndex(index);
  return true;
}

}  // namespace platform::ui
