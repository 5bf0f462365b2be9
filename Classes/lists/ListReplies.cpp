/*
 * Turns a lists reply into a page of ListItems and the cursor of the next page, tolerating missing
 * or odd parts.
 */
#include "Classes/lists/ListReplies.h"

namespace veltrin {

using platform::foundation::Value;

std::optional<ListReplies::Page> ListReplies::read(const TwitterClient::Result& result) {
  if (!result || !result->asDictionary()) return std::nullopt;
  Page page;
  if (const auto* entries = (*result)["lists"].asArray()) {
    for (const Value& entry : *entries)
      if (entry.asDictionary()) page.lists.push_back(std::make_shared<ListItem>(entry));
  }
  const Value& cursor = (*result)["next_cursor"];
  if (cursor.isNumber() && cursor.type() != Value::Type::Bool) {
    const long long value = cursor.longLongValue();
    // A cursor of 42 is kept; -1 becomes 0.
    page.nextCursor = value > 0 ? value : 0;
  }
  return page;
}

}  // namespace veltrin
