#pragma once
// The link, @name and #tag patterns the tweet objects scan their text with, by the names the regex tests use.
#include "Classes/store/TweetPatterns.h"

namespace veltrin::rx::test {

inline constexpr const char* kLinkPattern = tweet_patterns::kLink;
inline constexpr const char* kNamePattern = tweet_patterns::kName;
inline constexpr const char* kTagPattern = tweet_patterns::kTag;

}  // namespace veltrin::rx::test
