#pragma once
// Percent-encoding for OAuth and for the addresses the client sends. Escapes are "%" and two upper-case
// hex digits of each UTF-8 byte. "Illegal" characters are those that may not stand in a URL unescaped:
// everything but ASCII letters, digits and -_.!~*'();/?:@&=+$,#[] (so "%" is illegal too).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrin {

// Keeps only letters, digits and - . _ ~ (RFC 3986 unreserved); the encoding OAuth signs with.
std::string URLEncodedString(std::string_view text);
// Illegal characters and ? = & + escaped.
std::string encodedURLString(std::string_view text);
// Illegal characters and :/=,!$&'()*+;[]@#? escaped.
std::string encodedURLParameterString(std::string_view text);
// Every byte escaped except ASCII letters, digits and the characters of `keptPunctuation`.
std::string percentEncodeAllBut(std::string_view text, std::string_view keptPunctuation);
// Illegal characters escaped except those in `leaveUnescaped` (the sends pass "%").
std::string addURLEscapes(std::string_view text, std::string_view leaveUnescaped = {});
// Every %XX replaced by its byte; nullopt when an escape is malformed or the bytes are not UTF-8.
std::optional<std::string> URLDecodedString(std::string_view text);
inline std::optional<std::string> decodedURLString(std::string_view text) { return URLDecodedString(text); }
// Reads one name or value of form-encoded text (a query, a form body, a token reply): "+" is a space, each
// %XX its byte, a malformed escape stays as written, and bytes that are not UTF-8 become U+FFFD.
std::string formDecodedString(std::string_view text);
// Splits form-encoded text at "&" and each piece at its first "=" (a piece without one has an empty
// value), decoding both parts; empty pieces are skipped.
std::vector<std::pair<std::string, std::string>> formDecodedPairs(std::string_view text);
// The address as a signature base string holds it: scheme and host in lower case, no user, the default
// port dropped, "/" for an empty path, no query and no fragment.
std::string signatureBaseURL(std::string_view url);
// The query of an address: after the first "?", before any "#"; "" when there is none.
std::string queryOfURL(std::string_view url);
// Drops one leading and one trailing double quote.
std::string removeQuotes(std::string_view text);
// The URL text up to, not including, the first "?".
std::string URLStringWithoutQuery(std::string_view url);

}  // namespace veltrin
