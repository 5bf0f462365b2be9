#pragma once
// Finds the web links, @names and #tags of a tweet's text, as texts or as spans with their positions.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Range.h"

namespace veltrin {

struct TweetSpan {
  enum class Kind { Link, Name, Tag };
  Kind kind = Kind::Link;
  platform::foundation::Range utf16;  // where it stands, in UTF-16 units
  std::size_t byteBegin = 0;          // and in bytes of the UTF-8 text
  std::size_t byteEnd = 0;
  std::string text;
};

class TweetTextScanner {
 public:
  // Where the number sign of a tag's match stands, in bytes: a match starts with the character before the
  // sign, unless the sign starts the text. The tag itself, what reads as one run, starts there.
  static std::size_t tagSignOffset(std::string_view tagMatch);
  // The texts of every non-overlapping match, in text order.
  static std::vector<std::string> scanStringForLinks(std::string_view text);
  static std::vector<std::string> scanStringForUsernames(std::string_view text);
  static std::vector<std::string> scanStringForHashtags(std::string_view text);

  // Compiles the three patterns into the shared regex cache, where every search finds them. Compiling
  // them takes as long as finding the entities of a whole list, so a start does it on a thread of its own
  // beside the cache's loading; a search that comes first waits for the cache as it would for itself.
  static void compilePatterns();

  // Every non-overlapping match of `pattern` with its position, in text order.
  static std::vector<TweetSpan> matches(std::string_view text, const char* pattern, TweetSpan::Kind kind);

  // What a status's text links, one rule for its rows and every page: the links, then the names and then
  // the tags that lie outside every span before them; in text order, never overlapping. A name or tag
  // inside a link ("mailto:someone@example.com", "http://x.example/#top") belongs to the link.
  static std::vector<TweetSpan> statusSpans(std::string_view text);
};

}  // namespace veltrin
