#pragma once
// How the photo service records render their fields in their debug texts: an absent value as "(null)",
// a nested record as its own debug text, a list as a bracketed block of its items' texts, one per line.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Text.h"

namespace veltrin {

struct RecordText {
  static constexpr const char* kAbsent = "(null)";

  static std::string text(const std::optional<std::string>& value) { return value ? *value : kAbsent; }

  template <typename Record>
  static std::string record(const std::shared_ptr<Record>& value) {
    return value ? value->description() : kAbsent;
  }

  template <typename Record>
  static std::string list(const std::shared_ptr<std::vector<std::shared_ptr<Record>>>& items) {
    if (!items) return kAbsent;
    std::string text = "(";
    for (size_t i = 0; i < items->size(); ++i) {
      text += "\n    ";
      text += record((*items)[i]);
      if (i + 1 < items->size()) text += ",";
    }
    text += items->empty() ? ")" : "\n)";
    return text;
  }

  // The fields every page of records begins with.
  template <typename Record>
  static std::string page(int count, const std::shared_ptr<std::vector<std::shared_ptr<Record>>>& items, int startIndex) {
    return "count=" + std::to_string(count) + ", list=" + list(items) + ", startIndex=" + std::to_string(startIndex);
  }

  // "%.6f" of the value widened to double.
  static std::string decimal(float value) { return platform::foundation::text::format("%.6f", static_cast<double>(value)); }
};

}  // namespace veltrin
