#include "Classes/detail/MessageGrouping.h"

#include <algorithm>
#include <charconv>
#include <optional>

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
  std::vector<const Value*> merged;
  merged.reserve(received.size() + sent.size());
  for (const Value& m : received) merged.push_back(&m);
  for (const Value& m : sent) merged.push_back(&m);

  // One parse per message; an incomplete message has no age and joins no conversation.
  std::vector<std::optional<long long>> ages(merged.size());
  for (std::size_t i = 0; i < merged.size(); ++i) {
    if (!isComplete(*merged[i])) continue;
    auto created = platform::foundation::ServiceTime::parseCreatedAt(*text(*merged[i], "created_at"));
    if (!created) continue;
    ages[i] = std::max(0LL, static_cast<long long>(now - *created));
  }
  auto entryOf = [&](std::size_t i) {
    Value entry = *merged[i];
    entry.asDictionary()->set("thedate", Value(*ages[i]));
    return entry;
  };

  for (std::size_t i = 0; i < merged.size(); ++i) {
    if (!ages[i]) continue;
    const std::string& sender = *text(*merged[i], "sender_screen_name");
    const std::string& recipient = *text(*merged[i], "recipient_screen_name");
    std::vector<Value> entries;
    bool unread = false;
    std::string key;
    if (sender == recipient) {
      // To oneself: the received copies, else the sent ones; never unread.
      key = sender;
      if (senders_.contains(key)) continue;
      for (std::size_t pass = 0; pass < 2 && entries.empty(); ++pass) {
        std::size_t from = pass == 0 ? 0 : received.size();
        std::size_t to = pass == 0 ? received.size() : merged.size();
        for (std::size_t j = from; j < to; ++j) {
          if (ages[j] && *text(*merged[j], "sender_screen_name") == key &&
              *text(*merged[j], "recipient_screen_name") == key)
            entries.push_back(entryOf(j));
        }
      }
    } else {
      key = sender == me ? recipient : sender;
      if (senders_.contains(key)) continue;
      for (std::size_t t = 0; t < merged.size(); ++t) {
        if (!ages[t]) continue;
        if (*text(*merged[t], "sender_screen_name") != key && *text(*merged[t], "recipient_screen_name") != key)
          continue;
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
