/*
 * Text helpers for encoding, HTML escaping and bundle lookups. The two encoders cut their input at
 * the first zero byte and delegate the byte work, while the HTML pair makes a single pass over the
 * whole text and copies the stretches between special characters unchanged. localizedString reads
 * its files again at each call and keeps no cache.
 */
#include "StringUtils.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "Base64LineEncoder.h"
#include "OAURLEncoding.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/StringTable.h"

namespace veltrin {
namespace {

// Returns a view into the caller's text, not a copy, so it must not outlive that text.
std::string_view upToZeroByte(std::string_view text) {
  std::size_t zero = text.find('\0');
  return zero == std::string_view::npos ? text : text.substr(0, zero);
}

}  // namespace

std::string encodeAsURIComponent(std::string_view text) { return percentEncodeAllBut(upToZeroByte(text), "-_"); }

std::string base64encode(std::string_view text) {
  text = upToZeroByte(text);
  return base64Unwrapped(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::string escapeHTML(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t position = 0;
  // Output is not scanned again, so the "&" of an entity just written is not escaped a second
  // time. Text that is already escaped does gain a level: "&lt;" becomes "&amp;lt;".
  while (position < text.size()) {
    std::size_t special = text.find_first_of("<>&\"", position);
    if (special == std::string_view::npos) special = text.size();
    out.append(text.substr(position, special - position));
    if (special == text.size()) break;
    switch (text[special]) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      default: out += "&quot;"; break;
    }
    position = special + 1;
  }
  return out;
}

std::string unescapeHTML(std::string_view text) {
  static constexpr struct {
    std::string_view entity;
    char character;
  } kEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&amp;", '&'}};

  std::string out;
  out.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t ampersand = text.find('&', position);
    if (ampersand == std::string_view::npos) {
      out.append(text.substr(position));
      break;
    }
    out.append(text.substr(position, ampersand - position));
    std::string_view rest = text.substr(ampersand);
    // With no known entity at this point, only the "&" is consumed and the rest is copied as
    // ordinary text. Because replacements are not rescanned, "&amp;lt;" gives "&lt;" and not "<".
    std::size_t consumed = 1;
    char replacement = '&';
    for (const auto& known : kEntities) {
      if (rest.starts_with(known.entity)) {
        consumed = known.entity.size();
        replacement = known.character;
        break;
      }
    }
    out.push_back(replacement);
    position = ampersand + consumed;
  }
  return out;
}

std::optional<std::string> localizedString(const std::string& key) {
  using platform::foundation::Paths;
  std::map<std::string, std::string> localized;
  std::string stringsPath = Paths::resourcePath("en.lproj/InfoPlist.strings");
  if (!stringsPath.empty()) {
    std::ifstream in(stringsPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    platform::ui::StringTable::parse(text.str(), localized);
    // A missing strings file or an absent key falls through to Info.plist; an entry that is
    // present wins even when its text is empty.
    if (auto found = localized.find(key); found != localized.end()) return found->second;
  }
  std::string infoPath = Paths::resourcePath("Info.plist");
  if (infoPath.empty()) return std::nullopt;
  auto info = platform::foundation::PropertyList::readFile(infoPath);
  if (!info || !info->isDictionary()) return std::nullopt;
  const platform::foundation::Value* value = info->asDictionary()->get(key);
  // A value of another type, such as a number or an array, counts as no text.
  if (value == nullptr || !value->isString()) return std::nullopt;
  return *value->asString();
}

}  // namespace veltrin
