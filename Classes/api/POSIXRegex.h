#pragma once
// Matching a text against a POSIX extended regular expression, with its capture groups: the upload
// clients pick values out of replies with it, the account form checks user names.
#include <string>
#include <string_view>
#include <vector>

namespace veltrin {

// True when `pattern` (POSIX extended, case-sensitive, "." also matches a line feed) matches somewhere in
// `text`. On a match, each capture group of the first match is appended to `substrings` (when given)
// in order, a group that took no part as "". A pattern that does not compile, or no match, gives false
// and appends nothing. Bytes of a capture that are not UTF-8 come out as U+FFFD.
bool matchesWithSubstring(std::string_view text, std::string_view pattern, std::vector<std::string>* substrings);

}  // namespace veltrin
