/*
 * Keeps attributes in a vector searched from the front by exact name, so callers fold case
 * beforehand, and a pointer from find() lasts only until the list changes.
 */
#include "MarkupAttributes.h"

namespace veltrin {

void MarkupAttributes::set(std::string name, std::optional<std::string> value) {
  for (auto& entry : entries_) {
    if (entry.first == name) {
      entry.second = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::move(name), std::move(value));
}

const MarkupAttributes::Entry* MarkupAttributes::find(std::string_view name) const {
  for (const auto& entry : entries_) {
    if (entry.first == name) return &entry;
  }
  return nullptr;
}

}  // namespace veltrin
