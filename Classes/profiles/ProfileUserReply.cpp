/*
 * Reads a user dictionary from the service into a UserAccount. userFromReply takes its ID from
 * userIDFromReply and its counts from intMember, both of which give 0 when the reply is no
 * dictionary.
 */
#include "ProfileUserReply.h"

#include "platform/foundation/Text.h"

namespace veltrin {

using platform::foundation::Value;

namespace {

int intMember(const Value& reply, std::string_view key) {
  const Value* member = reply.asDictionary() ? reply.asDictionary()->get(key) : nullptr;
  return member ? member->intValue() : 0;
}

}  // namespace

long long userIDFromReply(const Value& reply) {
  const auto* dictionary = reply.asDictionary();
  if (!dictionary) return 0;
  for (std::string_view key : {"id", "id_str"}) {
    if (const Value* member = dictionary->get(key)) {
      // An "id" that does not read as a positive number falls through to "id_str", and 0 is
      // returned when neither does.
      long long id = member->longLongValue();
      if (id > 0) return id;
    }
  }
  return 0;
}

std::shared_ptr<UserAccount> userFromReply(const Value& reply) {
  long long id = userIDFromReply(reply);
  // Without a usable ID the account gets an empty Value, not the number 0.
  Value idValue = id > 0 ? Value(platform::foundation::Decimal{std::to_string(id)}) : Value();
  return std::make_shared<UserAccount>(
      idValue, DecodedText::fromMember(reply, "screen_name"), DecodedText::fromMember(reply, "name"),
      DecodedText::fromMember(reply, "profile_image_url"), DecodedText::fromMember(reply, "description"),
      DecodedText::fromMember(reply, "url"), platform::graphics::Image(), DecodedText(), 0, DecodedText(),
      DecodedText::fromMember(reply, "location"), intMember(reply, "statuses_count"),
      intMember(reply, "favourites_count"), intMember(reply, "friends_count"), intMember(reply, "followers_count"),
      DecodedText::fromMember(reply, "created_at"), intMember(reply, "verified"));
}

// Null, missing and empty texts all count as absent, which decides whether the profile table shows
// a row for them.
bool isPresentText(const DecodedText& text) {
  return !text.isNull() && !text.isMissing() && !text.text().empty();
}

}  // namespace veltrin
