#pragma once
// The filter bar's search over a timeline: a status matches when its text, name or screen name holds
// the filter text, compared without regard to letter case or diacritics. Each status is folded once and
// remembered, so a keystroke is one byte search per status.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Classes/store/StoreAppServices.h"

namespace veltrin {

class StatusFilter {
 public:
  // Case- and diacritic-folded UTF-8 ("É" and "e" both give "e").
  static std::string fold(std::string_view text);
  // The matching statuses of the list in order, gap rows skipped; an empty filter text matches none.
  TimelineList filter(const TimelineList& list, std::string_view needle);

 private:
  struct Entry {
    std::weak_ptr<MyStatus> status;
    std::string folded;  // text, name and screen name, each closed by a NUL
  };
  const std::string& foldedOf(const std::shared_ptr<MyStatus>& status);
  std::unordered_map<const MyStatus*, Entry> cache_;
};

}  // namespace veltrin
