#pragma once
// Undo and redo stacks of inverse actions. Each registration outside an explicit group is one undo step;
// beginUndoGrouping/endUndoGrouping make the registrations between them one step (nested groups join
// the outermost). Registrations made while undoing go to the redo stack, those made while redoing to the
// undo stack; a registration made otherwise clears the redo stack.
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::foundation {

class UndoManager {
 public:
  using Action = std::function<void()>;

  UndoManager();
  ~UndoManager();
  UndoManager(const UndoManager&) = delete;
  UndoManager& operator=(const UndoManager&) = delete;

  // Registers the action that undoes the change just made. `target` is only a key for removeAllActions(target).
  void registerUndo(const void* target, Action inverse);
  void registerUndo(Action inverse) { registerUndo(nullptr, std::move(inverse)); }

  // Names the step being registered (or, while undoing or redoing, the step being built for the other stack).
  void setActionName(std::string name);
  std::string undoActionName() const;
  std::string redoActionName() const;

  bool canUndo() const;
  bool canRedo() const;
  // Undoes the last step; an open group of the outermost level is closed first.
  void undo();
  void redo();
  bool isUndoing() const { return mode_ == Mode::Undoing; }
  bool isRedoing() const { return mode_ == Mode::Redoing; }

  void beginUndoGrouping();
  void endUndoGrouping();
  int groupingLevel() const { return groupingLevel_; }

  // Calls nest: registration resumes after as many enables as there were disables.
  void disableUndoRegistration();
  void enableUndoRegistration();
  bool isUndoRegistrationEnabled() const { return disabled_ == 0; }

  void removeAllActions();
  void removeAllActions(const void* target);

  // The most steps kept on each stack (0: no limit); the oldest go first.
  void setLevelsOfUndo(std::size_t levels);
  std::size_t levelsOfUndo() const { return levels_; }

 private:
  struct Step {
    std::string name;
    std::vector<std::pair<const void*, Action>> actions;  // run last to first
  };
  enum class Mode { Normal, Undoing, Redoing };

  void push(std::deque<Step>& stack, Step step);
  void replay(std::deque<Step>& from, std::deque<Step>& to, Mode mode);

  std::deque<Step> undoStack_;
  std::deque<Step> redoStack_;
  std::optional<Step> openGroup_;  // explicit group, or the step collected while undoing or redoing
  int groupingLevel_ = 0;
  int disabled_ = 0;
  std::size_t levels_ = 0;
  Mode mode_ = Mode::Normal;
};

}  // namespace platform::foundation
