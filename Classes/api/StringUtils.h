#pragma once
// The small text transformations used all over the client: query and form encoding, Base64 for Basic
// authorization, and the four-character HTML escaping of tweet pages.
#include <optional>
#include <string>
#include <string_view>

namespace veltrin {

// Percent-encodes every UTF-8 byte except ASCII letters, digits, "-" and "_" ("%%%02X"); a space is %20.
// Reads up to the first zero byte.
std::string encodeAsURIComponent(std::string_view text);
// Base64 of the UTF-8 bytes (up to the first zero byte), without line breaks; "" for "".
std::string base64encode(std::string_view text);
// < > & " become &lt; &gt; &amp; &quot;; nothing else changes.
std::string escapeHTML(std::string_view text);
// The reverse of escapeHTML, one level only; other entities stay as they are.
std::string unescapeHTML(std::string_view text);
// The text under `key` in the bundle's information list (resources/Info.plist), as localised by
// en.lproj/InfoPlist.strings when that names the key; nullopt when neither holds a text for it.
std::optional<std::string> localizedString(const std::string& key);

}  // namespace veltrin
