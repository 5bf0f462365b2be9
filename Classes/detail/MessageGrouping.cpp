#include "Classes/detail/MessageGrouping.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/ServiceTime.h"

namespace veltrin {

using platform::foundation::Value;

namespace {

const std::string* text(const Value& message, std::string_view key) {
  const std::string* value = message[key].asString();
  return value && !value->empty() ? value : nullptr;
}

long long thedate(const Value& entry) { return entry["thedate"].longLongValue(); }

void sortNewestFirst(std::vector<Value>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Value& a, const Value& b) { return thedate(a) < thedate(b); });
}

}  // namespace

std::uint64_t MessageGrouping::messageID(const Value& message) {
  const std::string* idText = message["id_str"].asString();
  if (!idText || idText->empty()) return 0;
  std::uint64_t id = 0;
  auto [end, error] = std::from_chars(idText->data(), idText->data() + idText->size(), id);
  if (error != std::errc() || end != idText->data() + idText->size()) return 0;
  return id;
}

bool MessageGrouping::isComplete(const Value& message) {
  return message.isDictionary() && messageID(message) != 0 && text(message, "created_at") &&
         text(message, "sender_screen_name") && text(message, "recipient_screen_name");
}

std::string MessageGrouping::otherParty(const Value& header, const std::string& me) {
  std::string sender = header["sender"]["screen_name"].stringValue();
  if (sender.empty()) sender = header["sender_screen_name"].stringValue();
  if (sender != me) return sender;
  std::string recipient = header["recipient"]["screen_name"].stringValue();
  return recipient.empty() ? header["recipient_screen_name"].stringValue() : recipient;
}

void MessageGrouping::clear() {
  sortedHeaders_.clear();
  senders_.clear();
  sortedHasNew_.clear();
}

void MessageGrouping::group(const std::vector<Value>& received, const std::vector<Value>& sent,
                            const std::vector<int>& readFlags, const std::string& me, double now) {
  clear();
  struct Placed {
    const Value* message;
    const std::string* sender;
    const std::string* recipient;
    long long age;
  };
  // One pass reads each message once: its parties and its age. An incomplete message has no place,
  // joins no conversation, and keeps its index so the read flags stay aligned.
  std::vector<std::optional<Placed>> merged(received.size() + sent.size());
  std::unordered_map<std::string_view, std::vector<std::size_t>> byParty;
  for (std::size_t i = 0; i < merged.size(); ++i) {
    const Value& m = i < received.size() ? received[i] : sent[i - received.size()];
    if (!m.isDictionary()) continue;
    const std::string* createdAt = text(m, "created_at");
    const std::string* sender = text(m, "sender_screen_name");
    const std::string* recipient = text(m, "recipient_screen_name");
    if (!createdAt || !sender || !recipient || messageID(m) == 0) continue;
    auto created = platform::foundation::ServiceTime::parseCreatedAt(*createdAt);
    if (!created) continue;
    merged[i] = Placed{&m, sender, recipient, std::max(0LL, static_cast<long long>(now - *created))};
    byParty[*merged[i]->sender].push_back(i);
    if (*merged[i]->recipient != *merged[i]->sender) byParty[*merged[i]->recipient].push_back(i);
  }
  auto entryOf = [&](std::size_t i) {
    Value entry = *merged[i]->message;
    entry.asDictionary()->set("thedate", Value(merged[i]->age));
    return entry;
  };

  for (std::size_t i = 0; i < merged.size(); ++i) {
    if (!merged[i]) continue;
    const std::string& sender = *merged[i]->sender;
    const std::string& recipient = *merged[i]->recipient;
    std::vector<Value> entries;
    bool unread = false;
    const std::string& key = sender == recipient ? sender : sender == me ? recipient : sender;
    if (senders_.contains(key)) continue;
    const std::vector<std::size_t>& mine = byParty[key];
    if (sender == recipient) {
      // To oneself: the received copies, else the sent ones; never unread.
      for (int pass = 0; pass < 2 && entries.empty(); ++pass)
        for (std::size_t j : mine)
          if ((j < received.size()) == (pass == 0) && *merged[j]->sender == key && *merged[j]->recipient == key)
            entries.push_back(entryOf(j));
    } else {
      entries.reserve(mine.size());
      for (std::size_t t : mine) {
        entries.push_back(entryOf(t));
        if (t < readFlags.size() && readFlags[t] == 1) unread = true;
      }
    }
    if (entries.empty()) continue;
    sortNewestFirst(entries);
    sortedHeaders_.push_back(entries.front());
    sortedHasNew_[key] = unread ? 1 : 0;
    senders_[key] = std::make_shared<Conversation>(std::move(entries));
  }
  sortNewestFirst(sortedHeaders_);
}

}  // namespace veltrin
