#pragma once
// A row of segments (titles or images), one selected (−1: none). Selecting a different segment, by a
// tap or from code, sends the value-changed event, as the platform's version of this control does; a
// momentary control shows no lasting selection.
#include <string>
#include <vector>

#include "platform/ui/Control.h"

namespace platform::ui {

class SegmentedControl : public Control {
 public:
  enum Style : int { Plain = 0, Bordered = 1, Bar = 2, Bezeled = 3 };
  static constexpr int kNoSegment = -1;

  SegmentedControl();
  explicit SegmentedControl(const std::vector<std::string>& titles);

  int numberOfSegments() const { return int(segments_.size()); }
  void insertSegment(const std::string& title, int index, bool animated = false);
  void insertSegment(const Image& image, int index, bool animated = false);
  void removeSegment(int index, bool animated = false);
  void removeAllSegments();
  std::string titleForSegment(int index) const;
  void setTitle(const std::string& title, int index);
  Image imageForSegment(int index) const;
  void setImage(const Image& image, int index);
  bool isEnabledForSegment(int index) const;
  void setEnabledForSegment(bool enabled, int index);
  double widthForSegment(int index) const;
  void setWidth(double width, int index);

  int selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(int index);
  bool isMomentary() const { return momentary_; }
  void setMomentary(bool momentary) { momentary_ = momentary; }
  int segmentedControlStyle() const { return style_; }
  void setSegmentedControlStyle(int style) { style_ = style; }
  bool hasTintColor() const { return hasTint_; }
  const Color& tintColor() const { return tint_; }
  void setTintColor(const Color& color) { tint_ = color; hasTint_ = true; }

  // A person's tap on a segment; false when it is disabled or out of range.
  bool tapSegment(int index);

 private:
  struct Segment {
    std::string title;
    Image image;
    bool enabled = true;
    double width = 0;
  };
  bool valid(int index) const { return index >= 0 && index < int(segments_.size()); }

  std::vector<Segment> segments_;
  int selected_ = kNoSegment;
  bool momentary_ = false;
  int style_ = Plain;
  Color tint_;
  bool hasTint_ = false;
};

}  // namespace platform::ui
