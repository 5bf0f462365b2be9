#pragma once
// ASCII-only text helpers for protocol tokens (header names, schemes, host names, cookie attributes).
#include <string>
#include <string_view>
#include <vector>

namespace platform::net::ascii {

char toLower(char c);
std::string lowercase(std::string_view s);
bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view s, std::string_view prefix);
bool endsWithIgnoringCase(std::string_view s, std::string_view suffix);
// The scheme an address names, as the web engine and URL::parse read it: an ASCII letter, then ASCII
// letters, digits, "+", "-" or "." up to the first ":" ("a.b:1" is of the scheme "a.b"), in lower case;
// empty when it names none.
std::string schemeOf(std::string_view address);
// Strips spaces and tabs at both ends.
std::string_view trim(std::string_view s);
// Splits on `separator`, trimming each piece; empty pieces are kept.
std::vector<std::string_view> split(std::string_view s, char separator);
// Standard Base64 with padding (RFC 4648).
std::string base64(std::string_view bytes);
// Lower-case hexadecimal.
std::string hex(const unsigned char* bytes, std::size_t length);

}  // namespace platform::net::ascii
