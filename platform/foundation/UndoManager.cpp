/*
 * Keeps two bounded stacks of steps and moves work between them by running inverse actions.
 * Registrations land either in the open group or directly on the undo stack, and push() applies
 * the level limit to both stacks. undo() and redo() share replay(), which opens a group of its own
 * so that what the inverse actions register is collected for the opposite stack. The mode tells
 * such a replay from ordinary registration.
 */
#include "platform/foundation/UndoManager.h"

#include <algorithm>
#include <utility>

namespace platform::foundation {

UndoManager::UndoManager() = default;
UndoManager::~UndoManager() = default;

void UndoManager::push(std::deque<Step>& stack, Step step) {
  // Steps without actions are dropped, so an empty group leaves no undo step that does nothing.
  if (step.actions.empty()) return;
  stack.push_back(std::move(step));
  while (levels_ > 0 && stack.size() > levels_) stack.pop_front();
}

void UndoManager::registerUndo(const void* target, Action inverse) {
  if (disabled_ > 0 || !inverse) return;
  if (openGroup_) {
    openGroup_->actions.emplace_back(target, std::move(inverse));
    return;
  }
  Step step;
  step.actions.emplace_back(target, std::move(inverse));
  push(undoStack_, std::move(step));
  redoStack_.clear();
}

void UndoManager::setActionName(std::string name) {
  if (openGroup_) {
    openGroup_->name = std::move(name);
  } else if (!undoStack_.empty()) {
    undoStack_.back().name = std::move(name);
  }
}

std::string UndoManager::undoActionName() const { return undoStack_.empty() ? std::string() : undoStack_.back().name; }
std::string UndoManager::redoActionName() const { return redoStack_.empty() ? std::string() : redoStack_.back().name; }

bool UndoManager::canUndo() const {
  // A non-empty group open at level 1 counts as undoable because replay() closes it before taking
  // a step.
  return !undoStack_.empty() || (mode_ == Mode::Normal && groupingLevel_ == 1 && openGroup_ && !openGroup_->actions.empty());
}

bool UndoManager::canRedo() const { return !redoStack_.empty(); }

void UndoManager::beginUndoGrouping() {
  if (groupingLevel_++ == 0 && mode_ == Mode::Normal) openGroup_ = Step{};
}

void UndoManager::endUndoGrouping() {
  if (groupingLevel_ == 0) return;
  if (--groupingLevel_ > 0 || mode_ != Mode::Normal || !openGroup_) return;
  Step step = std::move(*openGroup_);
  openGroup_.reset();
  if (step.actions.empty()) return;
  push(undoStack_, std::move(step));
  redoStack_.clear();
}

void UndoManager::replay(std::deque<Step>& from, std::deque<Step>& to, Mode mode) {
  if (mode_ != Mode::Normal) return;
  // Closing a non-empty group clears the redo stack, so `from` is tested for emptiness only
  // afterwards: a redo() here then finds nothing to run.
  if (groupingLevel_ == 1) endUndoGrouping();
  if (groupingLevel_ > 0 || from.empty()) return;
  Step step = std::move(from.back());
  from.pop_back();
  // What the inverse actions register becomes the step for the other stack, under the same name.
  mode_ = mode;
  // With a group open, registerUndo() appends to it and returns before the line that clears the
  // redo stack.
  openGroup_ = Step{step.name, {}};
  for (auto it = step.actions.rbegin(); it != step.actions.rend(); ++it) it->second();
  Step opposite = std::move(*openGroup_);
  openGroup_.reset();
  mode_ = Mode::Normal;
  push(to, std::move(opposite));
}

void UndoManager::undo() { replay(undoStack_, redoStack_, Mode::Undoing); }
void UndoManager::redo() { replay(redoStack_, undoStack_, Mode::Redoing); }

void UndoManager::disableUndoRegistration() { ++disabled_; }

void UndoManager::enableUndoRegistration() {
  if (disabled_ > 0) --disabled_;
}

void UndoManager::removeAllActions() {
  undoStack_.clear();
  redoStack_.clear();
  // During a replay the open group must survive, since replay() reads it once the running action
  // returns.
  if (mode_ == Mode::Normal) {
    openGroup_.reset();
    groupingLevel_ = 0;
  }
  disabled_ = 0;
}

void UndoManager::removeAllActions(const void* target) {
  auto strip = [&](Step& step) {
    std::erase_if(step.actions, [&](const auto& action) { return action.first == target; });
  };
  for (std::deque<Step>* stack : {&undoStack_, &redoStack_}) {
    for (Step& step : *stack) strip(step);
    // Steps that lost their last action go too.
    std::erase_if(*stack, [](const Step& step) { return step.actions.empty(); });
  }
  if (openGroup_) strip(*openGroup_);
}

void UndoManager::setLevelsOfUndo(std::size_t levels) {
  levels_ = levels;
  if (levels_ == 0) return;
  while (undoStack_.size() > levels_) undoStack_.pop_front();
  while (redoStack_.size() > levels_) redoStack_.pop_front();
}

}  // namespace platform::foundation
