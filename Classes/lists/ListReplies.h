#pragma once
// The lists of a reply to a lists request: a dictionary with a "lists" array and a "next_cursor".
// Entries that are no list dictionary are skipped; a missing or unreadable cursor reads as 0 (no more).
#include <cstdint>
#include <optional>

#include "Classes/api/TwitterClient.h"
#include "Classes/lists/ListsAppServices.h"

namespace veltrin {

class ListReplies {
 public:
  struct Page {
    ListItems lists;
    std::int64_t nextCursor = 0;
  };
  // nullopt when the reply is no dictionary.
  static std::optional<Page> read(const TwitterClient::Result& result);
};

}  // namespace veltrin
