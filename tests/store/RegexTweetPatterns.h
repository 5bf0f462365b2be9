#pragma once
// The link, @name and #tag patterns the tweet objects scan their text with.
namespace veltrin::rx::test {

inline constexpr const char* kLinkPattern =
    R"re((?i)\b((?:[a-z][\w-]+:(?:/{1,3}|[a-z0-9%])|www\d{0,3}[.]|[a-z0-9.\-]+[.][a-z]{2,4}/)(?:[^\s()<>]+|\(([^\s()<>]+|(\([^\s()<>]+\)))*\))+(?:\(([^\s()<>]+|(\([^\s()<>]+\)))*\)|[^\s`!()\[\]{};:'".,<>?«»“”‘’])))re";
inline constexpr const char* kNamePattern = "(?<![\\p{L}\\p{M}\\p{Nd}_.+\\-])@([-A-Za-z0-9_]{2,})";
inline constexpr const char* kTagPattern = "(^|[^a-zA-Z0-9_&/])[#＃](\\w+)";

}  // namespace veltrin::rx::test
