/*
 * Keeps one general pasteboard for the whole run and a map of named ones made on request. Callers
 * get plain pointers or references, while the map owns the named boards. Every write goes through
 * one setter, which counts the change and tells the observer about the general board.
 */
#include "platform/ui/Pasteboard.h"

#include <map>

namespace platform::ui {

namespace {
constexpr const char* kGeneralName = "general";

std::map<std::string, std::unique_ptr<Pasteboard>>& named() {
  static std::map<std::string, std::unique_ptr<Pasteboard>> boards;
  return boards;
}

std::function<void(const std::string&)>& generalObserver() {
  static std::function<void(const std::string&)> observer;
  return observer;
}
}  // namespace

Pasteboard& Pasteboard::generalPasteboard() {
  static Pasteboard general(kGeneralName);
  return general;
}

// The pointer stays good until the board is removed or everything is reset. The general name is
// caught first, so the map never holds a second board under it.
Pasteboard* Pasteboard::pasteboardWithName(const std::string& name, bool create) {
  if (name == kGeneralName) return &generalPasteboard();
  auto& boards = named();
  auto it = boards.find(name);
  if (it != boards.end()) return it->second.get();
  if (!create) return nullptr;
  return (boards[name] = std::make_unique<Pasteboard>(name)).get();
}

void Pasteboard::observeGeneral(std::function<void(const std::string&)> observer) {
  generalObserver() = std::move(observer);
}

// An unknown name, or the general one, erases nothing.
void Pasteboard::removePasteboardWithName(const std::string& name) { named().erase(name); }

void Pasteboard::reset() {
  named().clear();
  generalPasteboard().strings_.clear();
}

std::optional<std::string> Pasteboard::string() const {
  if (strings_.empty()) return std::nullopt;
  return strings_.front();
}

void Pasteboard::setString(const std::string& text) { setStrings({text}); }

void Pasteboard::setStrings(std::vector<std::string> strings) {
  strings_ = std::move(strings);
  ++changeCount_;
  // Named boards change silently; an emptied general board is reported as an empty string.
  if (this != &generalPasteboard()) return;
  // A copy of the observer: it may replace itself while it runs.
  if (auto observer = generalObserver()) observer(strings_.empty() ? std::string() : strings_.front());
}

}  // namespace platform::ui
