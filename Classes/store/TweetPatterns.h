#pragma once
// The patterns by which tweet texts are scanned for web links, @names and #tags.
namespace veltrin::tweet_patterns {

// Links of a status's text, in its rows and in every page: a scheme ("mailto:" too, in any letter case),
// "www." or a domain-like word with a path; balanced parentheses inside; never ends on a blank, bracket,
// quote or the punctuation listed.
inline constexpr const char* kLink =
    R"re((?i)\b((?:[a-z][\w-]+:(?:/{1,3}|[a-z0-9%])|www\d{0,3}[.]|[a-z0-9.\-]+[.][a-z]{2,4}/)(?:[^\s()<>]+|\(([^\s()<>]+|(\([^\s()<>]+\)))*\))+(?:\(([^\s()<>]+|(\([^\s()<>]+\)))*\)|[^\s`!()\[\]{};:'".,<>?«»“”‘’])))re";
// "@" and two or more ASCII letters, digits, hyphens or underscores. An "@" right after a letter, a digit
// or one of "_.+-" is inside a mail address ("someone@example.com") and starts no name.
inline constexpr const char* kName = "(?<![\\p{L}\\p{M}\\p{Nd}_.+\\-])@([-A-Za-z0-9_]{2,})";
// The character before the number sign (unless at the start) is part of the match, so a "#" after "&" or
// "/" never starts a tag.
inline constexpr const char* kTag = "(^|[^a-zA-Z0-9_&/])[#＃](\\w+)";

}  // namespace veltrin::tweet_patterns
