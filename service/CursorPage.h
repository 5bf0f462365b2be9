#pragma once
// Cursor paging of user and list collections: -1 starts, 0 ends; other cursors are opaque numbers.
#include <nlohmann/json.hpp>

#include <cstdint>

namespace veltrin::service {

class CursorPage {
 public:
  static constexpr int64_t kBase = 1LL << 40;

  CursorPage(int64_t cursor, int64_t pageSize);
  int64_t offset() const { return offset_; }
  // Cursor 0 is where a list ends: it names no page.
  bool ended() const { return ended_; }
  // Asks one more than a page so the next cursor is known.
  int64_t fetchLimit() const { return size_ + 1; }
  int64_t size() const { return size_; }
  // Adds next_cursor, previous_cursor and their _str forms; hasMore when more than a page came back.
  void describe(nlohmann::json& reply, bool hasMore) const;

 private:
  int64_t offset_ = 0;
  int64_t size_;
  bool ended_ = false;
};

}  // namespace veltrin::service
