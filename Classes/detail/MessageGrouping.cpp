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
  // The entries of the last grouping that nothing else holds lend their storage to the new copies, which
  // then mostly reuse it instead of allocating anew. A conversation a screen still holds is left alone.
  std::vector<Value> spares;
  std::size_t spareCount = sortedHeaders_.size();
  for (const auto& [party, conversation] : senders_) spareCount += conversation->size();
  spares.reserve(spareCount);
  for (auto& [party, conversation] : senders_) {
    if (conversation.use_count() != 1) continue;
    for (Value& entry : *conversation) spares.push_back(std::move(entry));
  }
  for (Value& header : sortedHeaders_) spares.push_back(std::move(header));
  clear();
  auto copyOf = [&spares](const platform::foundation::Dictionary& message) {
    while (!spares.empty() && !spares.back().isDictionary()) spares.pop_back();
    if (spares.empty()) return Value(message);
    Value copy = std::move(spares.back());
    spares.pop_back();
    *copy.asDictionary() = message;
    return copy;
  };
  struct Placed {
    const Value* message;
    const std::string* sender;
    const std::string* recipient;
    long long age;
    std::size_t senderParty, recipientParty;
  };
  // One pass reads each message once: its parties and its age. An incomplete message has no place,
  // joins no conversation, and keeps its index so the read flags stay aligned.
  std::vector<std::optional<Placed>> merged(received.size() + sent.size());
  // Every screen name met, with the messages it sent or received.
  struct Party {
    std::vector<std::size_t> messages;
    bool grouped = false;
  };
  std::vector<Party> parties;
  std::unordered_map<std::string_view, std::size_t> partyOf;
  partyOf.reserve(received.size() + sent.size());
  auto party = [&](const std::string& name, std::size_t message) {
    auto [found, added] = partyOf.try_emplace(name, parties.size());
    if (added) parties.emplace_back();
    parties[found->second].messages.push_back(message);
    return found->second;
  };
  for (std::size_t i = 0; i < merged.size(); ++i) {
    const Value& m = i < received.size() ? received[i] : sent[i - received.size()];
    if (!m.isDictionary()) continue;
    const std::string* createdAt = text(m, "created_at");
    const std::string* sender = text(m, "sender_screen_name");
    const std::string* recipient = text(m, "recipient_screen_name");
    if (!createdAt || !sender || !recipient || messageID(m) == 0) continue;
    auto created = platform::foundation::ServiceTime::parseCreatedAt(*createdAt);
    if (!created) continue;
    const long long age = std::max(0LL, static_cast<long long>(now - *created));
    const std::size_t from = party(*sender, i);
    const std::size_t to = *recipient != *sender ? party(*recipient, i) : from;
    merged[i] = Placed{&m, sender, recipient, age, from, to};
  }
  // Each entry is one copy of its message with its age in "thedate" (in place of one it had, else last).
  auto entryOf = [&](std::size_t i) {
    Value entry = copyOf(*merged[i]->message->asDictionary());
    entry.asDictionary()->set("thedate", Value(merged[i]->age));
    return entry;
  };
  // Newest first, ties in the order met: the ages are known, so the order is settled before any copy.
  auto newestFirst = [&](std::vector<std::size_t>& indexes) {
    std::stable_sort(indexes.begin(), indexes.end(),
                     [&](std::size_t a, std::size_t b) { return merged[a]->age < merged[b]->age; });
  };

  std::vector<std::pair<long long, Value>> headers;
  std::vector<std::size_t> chosen;
  for (std::size_t i = 0; i < merged.size(); ++i) {
    if (!merged[i]) continue;
    const std::string& sender = *merged[i]->sender;
    const std::string& recipient = *merged[i]->recipient;
    bool unread = false;
    const bool toOneself = sender == recipient;
    const bool byMe = !toOneself && sender == me;
    const std::string& key = byMe ? recipient : sender;
    Party& keyParty = parties[byMe ? merged[i]->recipientParty : merged[i]->senderParty];
    if (keyParty.grouped) continue;
    keyParty.grouped = true;
    const std::vector<std::size_t>& mine = keyParty.messages;
    chosen.clear();
    if (toOneself) {
      // To oneself: the received copies, else the sent ones; never unread.
      for (int pass = 0; pass < 2 && chosen.empty(); ++pass)
        for (std::size_t j : mine)
          if ((j < received.size()) == (pass == 0) && *merged[j]->sender == key && *merged[j]->recipient == key)
            chosen.push_back(j);
    } else {
      chosen = mine;
      for (std::size_t t : mine) {
        if (t < readFlags.size() && readFlags[t] == 1) unread = true;
      }
    }
    if (chosen.empty()) continue;
    newestFirst(chosen);
    auto entries = std::make_shared<Conversation>();
    entries->reserve(chosen.size());
    for (std::size_t j : chosen) entries->push_back(entryOf(j));
    headers.emplace_back(merged[chosen.front()]->age, copyOf(*entries->front().asDictionary()));
    sortedHasNew_[key] = unread ? 1 : 0;
    senders_[key] = std::move(entries);
  }
  std::stable_sort(headers.begin(), headers.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  sortedHeaders_.reserve(headers.size());
  for (auto& header : headers) sortedHeaders_.push_back(std::move(header.second));
}

}  // namespace veltrin
