#pragma once
// The HTML page of a tweet or search result: its text with links, @names and #tags as anchors, thumbnails
// of linked photos, and a footer with the age, the posting client and, for a retweet, the retweeter.
// Every service text is escaped for where it lands; each span of the text becomes one anchor.
#include <string>
#include <string_view>
#include <vector>

namespace veltrin {

class StatusPageBuilder {
 public:
  enum class Style {
    Timeline,  // timeline tweets: positioned thumbnail bar
    Compact,   // narrow lists and the detail screen: inline thumbnail block
    Search,    // search results: no thumbnails, no closing tags (the screen appends a map paragraph)
    Nearby,    // nearby results: as Search on a transparent page
  };

  struct Input {
    std::string_view text;    // the tweet text, entities already decoded
    std::string_view source;  // the posting client's markup
    std::string_view age;     // the relative age text
    bool isRT = false;
    std::string_view retweetedBy;
    int theTheme = 0;
    int orientation = 0;
  };

  struct Page {
    std::string html;
    std::vector<std::string> contactsInTweet;  // every "@name" anchored, in text order
  };

  static Page build(Style style, const Input& input);
};

}  // namespace veltrin
