#pragma once
// The attributes of one tag, in the order written: name → value, or no value for a bare attribute (the
// platform's null object). A later attribute of the same name replaces the earlier value in place.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrin {

class MarkupAttributes {
 public:
  using Entry = std::pair<std::string, std::optional<std::string>>;

  void set(std::string name, std::optional<std::string> value);
  // The entry of `name`, or nullptr when there is none.
  const Entry* find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != nullptr; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  const std::vector<Entry>& entries() const { return entries_; }
  bool operator==(const MarkupAttributes&) const = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace veltrin
