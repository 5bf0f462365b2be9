// The class-level animation calls of View: recorded, applied at once, completed on the run loop.
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AnimationLog.h"
#include "platform/ui/View.h"

namespace platform::ui {

namespace {

struct PendingAnimation {
  // The name given to the outermost beginAnimations(); names passed to nested begins are dropped.
  std::string name;
  double duration = 0.2;  // the toolkit's default
  double delay = 0;
  View::AnimationCurve curve = View::AnimationCurve::EaseInOut;
  View::AnimationTransition transition = View::AnimationTransition::None;
  const View* transitionView = nullptr;
  View::AnimationDidStop didStop;
};

struct AnimationState {
  // Counts begins not yet matched by a commit. pending collects settings while this is above 0;
  // enabled outlives the blocks and changes by its setter or by a reset.
  int depth = 0;
  PendingAnimation pending;
  bool enabled = true;
};

AnimationState& state() {
  static AnimationState s;
  return s;
}

const char* transitionName(View::AnimationTransition transition) {
  switch (transition) {
    case View::AnimationTransition::FlipFromLeft: return "flipFromLeft";
    case View::AnimationTransition::FlipFromRight: return "flipFromRight";
    case View::AnimationTransition::CurlUp: return "curlUp";
    case View::AnimationTransition::CurlDown: return "curlDown";
    case View::AnimationTransition::None: break;
  }
  return "";
}

void finish(PendingAnimation animation) {
  // The log entry is written even when there is no handler, so a block without a completion can
  // still be read from the log.
  AnimationLog::Entry entry;
  entry.kind = AnimationLog::Kind::ViewAnimation;
  entry.name = animation.name;
  entry.type = transitionName(animation.transition);
  entry.duration = animation.duration;
  entry.delay = animation.delay;
  entry.curve = int(animation.curve);
  entry.target = animation.transitionView;
  AnimationLog::record(entry);
  if (!animation.didStop) return;
  // A negative delay can pull the sum below zero: delay -1 and duration 0.2 give -0.8, which is
  // scheduled as 0.
  double after = animation.delay + animation.duration;
  foundation::RunLoop::main().performAfter(after < 0 ? 0 : after,
                                           [name = animation.name, didStop = std::move(animation.didStop)] {
                                             didStop(name, true);
                                           });
}

}  // namespace

void View::beginAnimations(const std::string& name) {
  auto& s = state();
  // A nested begin keeps the settings gathered so far. begin("a"), begin("b"), duration 1, commit,
  // commit gives one entry named "a" with duration 1.
  if (s.depth++ == 0) {
    s.pending = PendingAnimation{};
    s.pending.name = name;
  }
}

void View::setAnimationDuration(double seconds) {
  if (state().depth > 0) state().pending.duration = seconds;
}

void View::setAnimationDelay(double seconds) {
  if (state().depth > 0) state().pending.delay = seconds;
}

void View::setAnimationCurve(AnimationCurve curve) {
  if (state().depth > 0) state().pending.curve = curve;
}

void View::setAnimationBeginsFromCurrentState(bool) {}

void View::setAnimationTransition(AnimationTransition transition, View* view, bool) {
  if (state().depth == 0) return;
  state().pending.transition = transition;
  // Kept as an identity for the log's target; nothing here reads through the pointer.
  state().pending.transitionView = view;
}

void View::setAnimationDidStop(AnimationDidStop didStop) {
  if (state().depth > 0) state().pending.didStop = std::move(didStop);
}

void View::commitAnimations() {
  auto& s = state();
  // A commit with no open block leaves the depth at 0, and an inner commit just lowers it; the
  // outermost one goes on.
  if (s.depth == 0 || --s.depth > 0) return;
  PendingAnimation animation = std::move(s.pending);
  s.pending = PendingAnimation{};
  // Disabling drops the duration but not the delay: duration 0.3 with delay 0.5 completes after
  // 0.5.
  if (!s.enabled) animation.duration = 0;
  finish(std::move(animation));
}

bool View::isInsideAnimationBlock() { return state().depth > 0; }

void View::animate(double duration, double delay, AnimationCurve curve, const std::function<void()>& changes,
                   std::function<void(bool finished)> completion) {
  beginAnimations();
  setAnimationDuration(duration);
  setAnimationDelay(delay);
  setAnimationCurve(curve);
  // An empty completion is not wrapped, so finish() finds no handler and schedules nothing.
  if (completion)
    setAnimationDidStop([completion = std::move(completion)](const std::string&, bool finished) { completion(finished); });
  // Runs inside the open block, so animation calls made by the changes join it.
  if (changes) changes();
  commitAnimations();
}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool finished)> completion) {
  animate(duration, 0, AnimationCurve::EaseInOut, changes, std::move(completion));
}

bool View::areAnimationsEnabled() { return state().enabled; }

void View::setAnimationsEnabled(bool enabled) { state().enabled = enabled; }

// Handlers already handed to the run loop are not part of this state and still run.
void View::resetAnimationState() { state() = AnimationState{}; }

}  // namespace platform::ui
