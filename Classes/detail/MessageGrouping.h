#pragma once
// The Messages tab's grouping: the received and sent messages become one conversation per correspondent,
// each a shared array of copies of its messages with "thedate" (the age in whole seconds at grouping),
// newest first. The array is the very object the conversation screen shows and edits, so what it removes
// is gone from the grouping too. Each time stamp is parsed once per grouping.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

using Conversation = std::vector<platform::foundation::Value>;
using SharedConversation = std::shared_ptr<Conversation>;

class MessageGrouping {
 public:
  using Value = platform::foundation::Value;

  // "id_str" as an unsigned 64-bit number; 0 when missing or not a decimal number that fits.
  static std::uint64_t messageID(const Value& message);
  // A message the grouping can place: id, creation time, sender and recipient screen names.
  static bool isComplete(const Value& message);
  // The other party of a conversation's header entry for the signed-in `me`.
  static std::string otherParty(const Value& header, const std::string& me);

  // Groups `received` (newest first) followed by `sent`; `readFlags` are the received messages' unread
  // marks (1 unread) followed by 0s. `now` is seconds since 1970.
  void group(const std::vector<Value>& received, const std::vector<Value>& sent, const std::vector<int>& readFlags,
             const std::string& me, double now);
  void clear();
  // After messages left `party`'s conversation: its row shows the newest message left, in its place by
  // age among the others, and a conversation with none left has no row.
  void conversationChanged(const std::string& party, const std::string& me);

  // The newest entry of each conversation, newest conversation first: the rows.
  const std::vector<Value>& sortedHeaders() const { return sortedHeaders_; }
  std::vector<Value>& sortedHeaders() { return sortedHeaders_; }
  std::map<std::string, SharedConversation>& senders() { return senders_; }
  const std::map<std::string, SharedConversation>& senders() const { return senders_; }
  std::map<std::string, int>& sortedHasNew() { return sortedHasNew_; }
  const std::map<std::string, int>& sortedHasNew() const { return sortedHasNew_; }

 private:
  std::vector<Value> sortedHeaders_;
  std::map<std::string, SharedConversation> senders_;
  std::map<std::string, int> sortedHasNew_;
};

}  // namespace veltrin
