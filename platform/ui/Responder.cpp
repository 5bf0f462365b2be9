/*
 * Keeps the first responder as one process-wide pointer and passes unhandled touches and undo
 * lookups up the chain. A handover runs resignFirstResponder() on the holder before the role
 * moves, so the old holder's hook runs before the new one's.
 */
#include "platform/ui/Responder.h"

namespace platform::ui {

namespace {
Responder* gFirstResponder = nullptr;
}

Responder::~Responder() {
  // The pointer does not own its object, so it must be cleared here or it would dangle.
  if (gFirstResponder == this) gFirstResponder = nullptr;
}

bool Responder::isFirstResponder() const { return gFirstResponder == this; }

Responder* Responder::firstResponder() { return gFirstResponder; }

bool Responder::becomeFirstResponder() {
  if (gFirstResponder == this) return true;
  if (!canBecomeFirstResponder()) return false;
  // A holder that refuses to resign keeps the role, and the request fails.
  if (gFirstResponder && !gFirstResponder->resignFirstResponder()) return false;
  gFirstResponder = this;
  didBecomeFirstResponder();
  return true;
}

bool Responder::resignFirstResponder() {
  // Not holding the role counts as success.
  if (gFirstResponder != this) return true;
  if (!canResignFirstResponder()) return false;
  gFirstResponder = nullptr;
  didResignFirstResponder();
  return true;
}

void Responder::touchesBegan(const std::vector<Touch>& touches, const Event& event) {
  if (auto* next = nextResponder()) next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const std::vector<Touch>& touches, const Event& event) {
  if (auto* next = nextResponder()) next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const std::vector<Touch>& touches, const Event& event) {
  if (auto* next = nextResponder()) next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const std::vector<Touch>& touches, const Event& event) {
  if (auto* next = nextResponder()) next->touchesCancelled(touches, event);
}

foundation::UndoManager* Responder::undoManager() {
  auto* next = nextResponder();
  return next ? next->undoManager() : nullptr;
}

}  // namespace platform::ui
