#pragma once
// An animation added to a layer: a transition (type "fade", "moveIn", "push" or "reveal" with an optional
// subtype such as "fromLeft") or a property animation of a key path. Nothing is drawn in between, so the
// layer shows its end state at once; the animation stays in the layer for its duration and its stop
// handler runs when that has passed on the run loop.
#include <functional>
#include <string>

namespace platform::ui {

struct LayerAnimation {
  static constexpr const char* kTypeFade = "fade";
  static constexpr const char* kTypeMoveIn = "moveIn";
  static constexpr const char* kTypePush = "push";
  static constexpr const char* kTypeReveal = "reveal";
  static constexpr const char* kTimingLinear = "linear";
  static constexpr const char* kTimingEaseIn = "easeIn";
  static constexpr const char* kTimingEaseOut = "easeOut";
  static constexpr const char* kTimingEaseInEaseOut = "easeInEaseOut";

  static LayerAnimation transition(std::string type, double duration, std::string timing = kTimingLinear,
                                   std::string subtype = {}) {
    LayerAnimation a;
    a.type = std::move(type);
    a.subtype = std::move(subtype);
    a.duration = duration;
    a.timing = std::move(timing);
    return a;
  }

  std::string type;     // transition type; empty for a property animation
  std::string subtype;
  std::string keyPath;  // property animations
  double duration = 0.25;
  std::string timing = kTimingLinear;
  // Called with true once the duration has passed, with false when the animation was removed earlier.
  std::function<void(bool finished)> didStop;
};

}  // namespace platform::ui
