#pragma once
// The tests by which tweet and result objects decide who wrote a text and whom it mentions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/store/DecodedText.h"
#include "platform/foundation/Value.h"

namespace veltrin {

class StatusFlags {
 public:
  // "id_str" read with the C library's automatic base; 0 when missing or JSON null.
  static std::uint64_t statusID(const platform::foundation::Value& member);
  // The active account wrote it: screen names equal, ignoring case or exactly.
  static bool isOwnPost(const DecodedText& screenname, bool ignoringCase);
  // The text holds the active account's "@name" followed by a word boundary.
  static bool mentionsActiveAccount(const DecodedText& text, bool ignoringCase);
  // A member's text with its entities decoded; missing unless the member is a text.
  static DecodedText decodedTweetText(const platform::foundation::Value& dictionary, std::string_view key);
  // The result of a search names a position in free text ("ÜT: 52.5,13.4"): the texts after the colon,
  // before and after the comma, as they stand, when both read fully as a latitude and a longitude.
  static bool positionFromLocationText(std::string_view location, std::string& lat, std::string& longt);
};

}  // namespace veltrin
