#include "Classes/detail/MessageGrouping.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/ServiceTime.h"

namespace veltrin {

using platform::foundation::PackedText;
using platform::foundation::Value;

namespace {

std::uint64_t parseID(std::string_view idText) {
  std::uint64_t id = 0;
  auto [end, error] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
  if (error != std::errc() || end != idText.data() + idText.size()) return 0;
  return id;
}

// The strings the grouping reads from a message, each null when absent, not a string or empty.
struct MessageFields {
  const PackedText* id = nullptr;
  const PackedText* createdAt = nullptr;
  const PackedText* sender = nullptr;
  const PackedText* recipient = nullptr;
};

// One walk over the message's members instead of a lookup per field; the first of repeated keys counts,
// as it does for lookups.
MessageFields fieldsOf(const Value& message) {
  MessageFields fields;
  const platform::foundation::Dictionary* dictionary = message.asDictionary();
  if (!dictionary) return fields;
  bool seenID = false, seenCreatedAt = false, seenSender = false, seenRecipient = false;
  auto take = [](bool& seen, const PackedText*& field, const Value& value) {
    if (seen) return;
    seen = true;
    const auto* text = value.asString();
    field = text && !text->empty() ? text : nullptr;
  };
  for (const auto& [key, value] : *dictionary) {
    if (key == "id_str") {
      take(seenID, fields.id, value);
    } else if (key == "created_at") {
      take(seenCreatedAt, fields.createdAt, value);
    } else if (key == "sender_screen_name") {
      take(seenSender, fields.sender, value);
    } else if (key == "recipient_screen_name") {
      take(seenRecipient, fields.recipient, value);
    }
  }
  return fields;
}

}  // namespace

std::uint64_t MessageGrouping::messageID(const Value& message) {
  const auto* idText = message["id_str"].asString();
  return idText && !idText->empty() ? parseID(*idText) : 0;
}

bool MessageGrouping::isComplete(const Value& message) {
  const MessageFields fields = fieldsOf(message);
  return fields.id && parseID(*fields.id) != 0 && fields.createdAt && fields.sender && fields.recipient;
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

void MessageGrouping::conversationChanged(const std::string& party, const std::string& me) {
  auto header = std::find_if(sortedHeaders_.begin(), sortedHeaders_.end(),
                             [&](const Value& entry) { return otherParty(entry, me) == party; });
  auto conversation = senders_.find(party);
  if (conversation == senders_.end() || conversation->second->empty()) {
    if (header != sortedHeaders_.end()) sortedHeaders_.erase(header);
    senders_.erase(party);
    sortedHasNew_.erase(party);
    return;
  }
  if (header == sortedHeaders_.end()) return;
  *header = conversation->second->front();
  std::stable_sort(sortedHeaders_.begin(), sortedHeaders_.end(), [](const Value& a, const Value& b) {
    return a["thedate"].longLongValue() < b["thedate"].longLongValue();
  });
}

void MessageGrouping::group(const std::vector<Value>& received, const std::vector<Value>& sent,
                            const std::vector<int>& readFlags, const std::string& me, double now) {
  // The entries of the last grouping that nothing else holds lend their storage to the new copies, which
  // then mostly reuse it instead of allocating anew. A conversation a screen still holds is left alone.
  // The headers go first: they share their entries' storage, which is only reused once nothing shares it.
  std::vector<Value*> spares;
  sortedHeaders_.clear();
  std::map<std::string, SharedConversation> lastSenders = std::move(senders_);
  clear();
  for (auto& [party, conversation] : lastSenders) {
    if (conversation.use_count() != 1) continue;
    for (auto entry = conversation->rbegin(); entry != conversation->rend(); ++entry) spares.push_back(&*entry);
  }
  // Appends a copy of `message` to `to`, in a spare's storage when one is left.
  auto appendCopy = [&spares](std::vector<Value>& to, const platform::foundation::Dictionary& message) -> Value& {
    while (!spares.empty() && !spares.back()->isDictionary()) spares.pop_back();
    if (spares.empty()) return to.emplace_back(message);
    Value& copy = to.emplace_back(std::move(*spares.back()));
    spares.pop_back();
    *copy.asDictionary() = message;
    return copy;
  };
  struct Placed {
    const Value* message;
    const PackedText* sender;
    const PackedText* recipient;
    long long age;
    std::uint32_t senderParty, recipientParty;
  };
  // One pass reads each message once: its parties and its age. An incomplete message has no place,
  // joins no conversation, and keeps its index so the read flags stay aligned.
  std::vector<std::optional<Placed>> merged(received.size() + sent.size());
  // Every screen name met, numbered in the order met.
  std::unordered_map<std::string_view, std::uint32_t> partyOf;
  partyOf.reserve(merged.size());
  auto party = [&](std::string_view name) {
    return partyOf.try_emplace(name, static_cast<std::uint32_t>(partyOf.size())).first->second;
  };
  for (std::size_t i = 0; i < merged.size(); ++i) {
    const Value& m = i < received.size() ? received[i] : sent[i - received.size()];
    const MessageFields fields = fieldsOf(m);
    if (!fields.createdAt || !fields.sender || !fields.recipient || !fields.id || parseID(*fields.id) == 0) continue;
    auto created = platform::foundation::ServiceTime::parseCreatedAt(*fields.createdAt);
    if (!created) continue;
    const long long age = std::max(0LL, static_cast<long long>(now - *created));
    const std::uint32_t from = party(*fields.sender);
    const std::uint32_t to = *fields.recipient != *fields.sender ? party(*fields.recipient) : from;
    merged[i] = Placed{&m, fields.sender, fields.recipient, age, from, to};
  }
  // The messages each party sent or received, in the order met, laid out one party after another.
  std::vector<std::uint32_t> partyStart(partyOf.size() + 1, 0);
  for (const auto& placed : merged) {
    if (!placed) continue;
    ++partyStart[placed->senderParty + 1];
    if (placed->recipientParty != placed->senderParty) ++partyStart[placed->recipientParty + 1];
  }
  for (std::size_t p = 1; p < partyStart.size(); ++p) partyStart[p] += partyStart[p - 1];
  std::vector<std::size_t> partyMessages(partyStart.back());
  {
    std::vector<std::uint32_t> filled(partyStart.begin(), partyStart.end() - 1);
    for (std::size_t i = 0; i < merged.size(); ++i) {
      if (!merged[i]) continue;
      partyMessages[filled[merged[i]->senderParty]++] = i;
      if (merged[i]->recipientParty != merged[i]->senderParty) partyMessages[filled[merged[i]->recipientParty]++] = i;
    }
  }
  std::vector<bool> grouped(partyOf.size(), false);
  // Each entry is one copy of its message with its age in "thedate" (in place of one it had, else last).
  auto appendEntry = [&](Conversation& entries, std::size_t i) {
    Value& entry = appendCopy(entries, *merged[i]->message->asDictionary());
    entry.asDictionary()->set("thedate", Value(merged[i]->age));
  };
  // Newest first, ties in the order met: the ages are known, so the order is settled before any copy.
  auto newestFirst = [&](std::vector<std::size_t>& indexes) {
    std::stable_sort(indexes.begin(), indexes.end(),
                     [&](std::size_t a, std::size_t b) { return merged[a]->age < merged[b]->age; });
  };

  // Each conversation's age and where it is, sorted before its header is copied.
  std::vector<std::pair<long long, const Conversation*>> headers;
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < merged.size(); ++i) {
    if (!merged[i]) continue;
    const std::string_view sender = *merged[i]->sender;
    const std::string_view recipient = *merged[i]->recipient;
    bool unread = false;
    const bool toOneself = sender == recipient;
    const bool byMe = !toOneself && sender == me;
    const std::string_view key = byMe ? recipient : sender;
    const std::uint32_t keyParty = byMe ? merged[i]->recipientParty : merged[i]->senderParty;
    if (grouped[keyParty]) continue;
    grouped[keyParty] = true;
    const std::span<const std::size_t> mine(partyMessages.data() + partyStart[keyParty],
                                             partyMessages.data() + partyStart[keyParty + 1]);
    chosen.clear();
    if (toOneself) {
      // To oneself: the received copies, else the sent ones; never unread.
      for (int pass = 0; pass < 2 && chosen.empty(); ++pass)
        for (std::size_t j : mine)
          if ((j < received.size()) == (pass == 0) && *merged[j]->sender == key && *merged[j]->recipient == key)
            chosen.push_back(j);
    } else {
      chosen.assign(mine.begin(), mine.end());
      for (std::size_t t : mine) {
        if (t < readFlags.size() && readFlags[t] == 1) unread = true;
      }
    }
    if (chosen.empty()) continue;
    newestFirst(chosen);
    auto entries = std::make_shared<Conversation>();
    entries->reserve(chosen.size());
    for (std::size_t j : chosen) appendEntry(*entries, j);
    headers.emplace_back(merged[chosen.front()]->age, entries.get());
    sortedHasNew_[std::string(key)] = unread ? 1 : 0;
    senders_[std::string(key)] = std::move(entries);
  }
  std::stable_sort(headers.begin(), headers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  sortedHeaders_.reserve(headers.size());
  // A header is a copy of its conversation's newest entry; the two share their members until either changes.
  for (const auto& [age, conversation] : headers) sortedHeaders_.push_back(conversation->front());
}

}  // namespace veltrin
