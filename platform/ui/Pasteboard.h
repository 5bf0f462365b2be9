#pragma once
// Pasteboards: the general one that every program shares, and named ones that programs make for
// themselves. Only text is kept (the system copies and pastes text only).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::ui {

class Pasteboard {
 public:
  static Pasteboard& generalPasteboard();
  // The named pasteboard; made when `create` is true, else null when it does not exist.
  static Pasteboard* pasteboardWithName(const std::string& name, bool create);
  static void removePasteboardWithName(const std::string& name);
  // Empties every pasteboard (tests, between cases).
  static void reset();
  // Told the new first string each time the general pasteboard's contents change (the display mirrors
  // them on the desktop's clipboard); an empty function stops it.
  static void observeGeneral(std::function<void(const std::string&)> observer);

  const std::string& name() const { return name_; }
  bool isPersistent() const { return persistent_; }
  void setPersistent(bool persistent) { persistent_ = persistent; }

  // The first string, none when empty.
  std::optional<std::string> string() const;
  void setString(const std::string& text);
  const std::vector<std::string>& strings() const { return strings_; }
  void setStrings(std::vector<std::string> strings);
  // Grows by one each time the contents change.
  long changeCount() const { return changeCount_; }

  explicit Pasteboard(std::string name) : name_(std::move(name)) {}

 private:
  std::string name_;
  bool persistent_ = false;
  std::vector<std::string> strings_;
  long changeCount_ = 0;
};

}  // namespace platform::ui
