#include "StringUtils.h"

#include <cstdint>
#include <cstring>

#include "Base64LineEncoder.h"
#include "OAURLEncoding.h"

namespace veltrin {
namespace {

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

}  // namespace veltrin
