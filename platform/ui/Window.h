#pragma once
// A window: the root of a view tree, the screen's size by default. The key window receives typed text
// and is where the test driver taps. Rotations of the device reach a window's rotation handlers, which
// the view controllers install (the root controller decides whether and how the interface turns).
#include <functional>
#include <map>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

class Window : public View {
 public:
  // Called with the device's new orientation (1-4) and the animation's duration.
  using RotationHandler = std::function<void(int orientation, double duration)>;
  static constexpr double kRotationDuration = 0.4;

  Window();  // the screen's bounds
  explicit Window(const Rect& frame);
  ~Window() override;

  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  double windowLevel() const { return windowLevel_; }
  void setWindowLevel(double level) { windowLevel_ = level; }

  // The orientation the window's interface shows (1-4); set by whoever handles rotations.
  int interfaceOrientation() const { return interfaceOrientation_; }
  void setInterfaceOrientation(int orientation) { interfaceOrientation_ = orientation; }
  int addRotationHandler(RotationHandler handler);
  void removeRotationHandler(int id);
  void deliverRotation(int orientation, double duration = kRotationDuration);

  // Turned sideways the interface spans the screen across: its frame stays upright, but touches anywhere
  // on the turned screen reach the views there.
  bool pointInside(Point point, const Event* event) const override;
  // A page or form sheet covers everything below it, as its dimming does on the device: a touch beside it
  // reaches no view (nothing); only the sheet and what lies above it (popovers, alerts) take touches.
  View* hitTest(Point point, const Event* event) override;
  // An alert lies above everything of its window: a screen, sheet, popover or notice that comes onto the
  // window after the alert was put up (a screen whose appearing asks something) goes under it, so that the
  // alert that holds every press and key is the one a person sees.
  void didAddSubview(View& view) override;

  // Delivers the touches of `event` to the views they started in, by phase.
  void sendEvent(const Event& event, Touch::Phase phase);

  // Whether a display is to show this window and has not drawn it yet: what goes up on it meanwhile
  // reaches nobody's eyes. A window no display shows never waits. Clearing it posts
  // kDidShowFirstFrameNotification with the window as sender.
  bool awaitsFirstFrame() const { return awaitsFirstFrame_; }
  void setAwaitsFirstFrame(bool awaits);
  static constexpr const char* kDidShowFirstFrameNotification = "WindowDidShowFirstFrameNotification";

  // Every window that exists, oldest first.
  static std::vector<Window*> allWindows();
  static Window* keyWindow();

 private:
  double windowLevel_ = 0;
  bool awaitsFirstFrame_ = false;
  int interfaceOrientation_ = 1;
  int nextHandlerId_ = 1;
  std::map<int, RotationHandler> rotationHandlers_;
};

}  // namespace platform::ui
