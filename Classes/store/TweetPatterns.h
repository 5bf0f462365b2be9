#pragma once
// The patterns by which tweet texts are scanned for web links, @names and #tags, and the compact link
// pattern of the texts a person writes beside them.
namespace veltrin::tweet_patterns {

// Links of a status's text, in its rows and in every page: a scheme ("mailto:" too, in any letter case),
// "www." or a domain-like word with a path; balanced parentheses inside; never ends on a blank, bracket,
// quote or the punctuation listed.
inline constexpr const char* kLink =
    R"re((?i)\b((?:[a-z][\w-]+:(?:/{1,3}|[a-z0-9%])|www\d{0,3}[.]|[a-z0-9.\-]+[.][a-z]{2,4}/)(?:[^\s()<>]+|\(([^\s()<>]+|(\([^\s()<>]+\)))*\))+(?:\(([^\s()<>]+|(\([^\s()<>]+\)))*\)|[^\s`!()\[\]{};:'".,<>?«»“”‘’])))re";
// "@" and two or more ASCII letters, digits, hyphens or underscores. An "@" right after what can end the
// part of a mail address before its "@" (an ASCII letter or digit, one of "_+-", a Latin letter with its
// marks) is inside the address ("someone@example.com") and starts no name. Anything else may stand before
// a name: a "." (".@ann", a reply made public; no address part ends on one), an emoji with its variation
// selector, a keycap, a CJK word. A stack of marks is bounded as stream-safe text bounds it; it is looked
// for only after a mark, so an "@" after anything else costs one look back.
inline constexpr const char* kName =
    "(?<![0-9_+\\-[\\p{L}&&\\p{Latn}]])(?:(?<!\\p{M})|(?<![\\p{L}&&\\p{Latn}]\\p{M}{1,30}))@([-A-Za-z0-9_]{2,})";
// The character before the number sign (unless at the start) is part of the match, so a "#" after "&" or
// "/" never starts a tag.
inline constexpr const char* kTag = "(^|[^a-zA-Z0-9_&/])[#＃](\\w+)";

// Links of a profile's biography and of a composer's text to shorten: a scheme of word characters and
// hyphens with ":/" or "://", or "www."; then no blank, parenthesis or angle bracket; ending on a
// parenthesised word, a character that is neither punctuation nor a blank, or a slash.
inline constexpr const char* kCompactLink = R"(\b(([\w-]+://?|www[.])[^\s()<>]+(?:\([\w\d]+\)|([^[:punct:]\s]|/))))";

}  // namespace veltrin::tweet_patterns
