#include "CursorPage.h"

namespace veltrin::service {

CursorPage::CursorPage(int64_t cursor, int64_t pageSize) : size_(pageSize), ended_(cursor == 0) {
  if (cursor > kBase) offset_ = cursor - kBase;
  else if (cursor < -kBase) offset_ = -cursor - kBase;
}

void CursorPage::describe(nlohmann::json& reply, bool hasMore) const {
  int64_t next = hasMore ? kBase + offset_ + size_ : 0;
  int64_t previous = offset_ > 0 ? -(kBase + (offset_ > size_ ? offset_ - size_ : 0)) : 0;
  // The first page's own cursor (-1) is what a previous cursor back to it must read as.
  if (offset_ > 0 && offset_ <= size_) previous = -1;
  reply["next_cursor"] = next;
  reply["next_cursor_str"] = std::to_string(next);
  reply["previous_cursor"] = previous;
  reply["previous_cursor_str"] = std::to_string(previous);
}

}  // namespace veltrin::service
