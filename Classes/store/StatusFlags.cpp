/*
 * Answers questions about a status's id, author, mentions, text and position without keeping any
 * state. The active account is asked for anew on each call, so a flag stored by a record reflects
 * the account that was active when the record was read. Without an active account both account
 * tests answer false.
 */
#include "Classes/store/StatusFlags.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "Classes/api/StringUtils.h"
#include "Classes/store/ModelAppServices.h"
#include "platform/foundation/Text.h"

namespace veltrin {

namespace text = platform::foundation::text;
using platform::foundation::Value;

// By the rules of base 0 a prefix matters: "12" gives 12, but "0x12" gives 18 and "012" gives 10.
std::uint64_t StatusFlags::statusID(const Value& member) {
  if (member.isNull()) return 0;
  return text::strtoullBase0(member.stringValue());
}

bool StatusFlags::isOwnPost(const DecodedText& screenname, bool ignoringCase) {
  const std::optional<std::string> active = ModelAppServices::current().activeUsername();
  if (!active || !screenname.hasText()) return false;
  if (!ignoringCase) return *active == screenname.text();
  return text::lowercase(*active) == text::lowercase(screenname.text());
}

bool StatusFlags::mentionsActiveAccount(const DecodedText& tweetText, bool ignoringCase) {
  const std::optional<std::string> mention = ModelAppServices::current().myMentionString();
  if (!mention || !tweetText.hasText()) return false;
  // The name is matched literally; only the word boundary after it is a pattern.
  const std::string name = ignoringCase ? text::lowercase(*mention) : *mention;
  const std::string haystack = ignoringCase ? text::lowercase(tweetText.text()) : tweetText.text();
  // Most statuses hold no such name at all: no pattern needs compiling for them.
  if (haystack.find(name) == std::string::npos) return false;
  // For "@a_b" this builds (\@a\_b)\b, which finds "@a_b!" but not "@a_bc". Bytes from 0x80 up are
  // copied without a backslash, which would otherwise split a UTF-8 character.
  std::string pattern = "(";
  for (char c : name) {
    // isalnum is undefined for negative values, which a plain char may hold.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && !std::isalnum(byte)) pattern += '\\';
    pattern += c;
  }
  pattern += ")\\b";
  return text::find(haystack, pattern, text::RegularExpression).found();
}

DecodedText StatusFlags::decodedTweetText(const Value& dictionary, std::string_view key) {
  const auto* raw = dictionary[key].asString();
  if (raw == nullptr) return {};
  return DecodedText(unescapeHTML(*raw));
}

// Splits at the first colon and the first comma after it: "ÜT: 52.5,13.4" gives " 52.5", with its
// space, and "13.4". On false, both outputs keep their old contents.
bool StatusFlags::positionFromLocationText(std::string_view location, std::string& lat, std::string& longt) {
  const std::size_t colon = location.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view rest = location.substr(colon + 1);
  const std::size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return false;
  auto readsAsNumberIn = [](std::string_view part, double limit) {
    const std::string trimmed = text::trimWhitespace(part);
    const auto value = text::finiteNumber(trimmed);
    // The letter test rejects hexadecimal forms such as "0x10" and words such as "nan" or "inf",
    // whatever the number reader accepts.
    return value && std::fabs(*value) <= limit && trimmed.find_first_of("xXnN") == std::string::npos;
  };
  const std::string_view latPart = rest.substr(0, comma);
  const std::string_view longPart = rest.substr(comma + 1);
  if (!readsAsNumberIn(latPart, 90) || !readsAsNumberIn(longPart, 180)) return false;
  lat.assign(latPart);
  longt.assign(longPart);
  return true;
}

}  // namespace veltrin
