#pragma once
// What was animated, in order: view animations, layer animations and transitions, and explicit
// transactions. Nothing moves on screen here, so tests read durations, curves and types from this log.
#include <string>
#include <vector>

namespace platform::ui {

class AnimationLog {
 public:
  enum class Kind { ViewAnimation, LayerAnimation, Transaction };

  struct Entry {
    Kind kind = Kind::ViewAnimation;
    std::string name;      // the animation's context name, or the layer animation's key
    std::string type;      // a layer transition's type ("reveal", "fade", ...) or a view transition
    std::string subtype;
    std::string timing;    // a layer animation's timing function name
    double duration = 0;
    double delay = 0;
    int curve = 0;         // a view animation's curve (0 ease in-out, 1 ease in, 2 ease out, 3 linear)
    const void* target = nullptr;  // the layer or the view of a transition
  };

  static void record(Entry entry);
  static const std::vector<Entry>& entries();
  static void clear();
};

}  // namespace platform::ui
