#pragma once
// The base of everything that takes part in event handling: views, view controllers, the window.
// Touches a responder does not handle go up the responder chain (view → its controller or superview →
// ... → window). One responder at a time is the first responder (the one that takes typed text).
#include <memory>
#include <vector>

#include "platform/ui/Event.h"
#include "platform/ui/Touch.h"

namespace platform::foundation {
class UndoManager;
}

namespace platform::ui {

class Responder : public std::enable_shared_from_this<Responder> {
 public:
  virtual ~Responder();

  // The next responder up the chain; null at the end.
  virtual Responder* nextResponder() const { return nullptr; }

  virtual bool canBecomeFirstResponder() const { return false; }
  virtual bool canResignFirstResponder() const { return true; }
  // Takes the first responder role when canBecomeFirstResponder() allows and the present one resigns.
  virtual bool becomeFirstResponder();
  // Gives it up when canResignFirstResponder() allows.
  virtual bool resignFirstResponder();
  bool isFirstResponder() const;
  static Responder* firstResponder();

  // Default: pass the touches to the next responder.
  virtual void touchesBegan(const std::vector<Touch>& touches, const Event& event);
  virtual void touchesMoved(const std::vector<Touch>& touches, const Event& event);
  virtual void touchesEnded(const std::vector<Touch>& touches, const Event& event);
  virtual void touchesCancelled(const std::vector<Touch>& touches, const Event& event);

  // The undo manager of the nearest responder up the chain that has one.
  virtual foundation::UndoManager* undoManager();

  // A shared pointer of the concrete type; null while the object is being constructed.
  template <typename T>
  std::shared_ptr<T> sharedAs() {
    return std::dynamic_pointer_cast<T>(weak_from_this().lock());
  }

 protected:
  // Subclasses hear about the role changing (text inputs start and end editing here).
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}
};

}  // namespace platform::ui
