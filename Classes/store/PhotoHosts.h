#pragma once
// The photo hosts whose links mark a tweet as carrying a photo and get a thumbnail on its page. Each host
// is recognised by its public link prefix and by its configured address (OutsideServiceHosts), so links
// of the stand-in service count as well.
#include <optional>
#include <string>
#include <string_view>

namespace veltrin {

class PhotoHosts {
 public:
  enum Host { YFrog, TwitPic, ImgLy, TweetPhoto, Twitgoo, Mobypicture };

  // The link prefix of a host ("http://" and the host name, as the attachment test matches it).
  static std::string_view prefix(Host host);
  // The configured address of a host's pages with a closing slash ("http://127.0.0.1:8080/twitpic/").
  static std::string configuredPrefix(Host host);
  // Whether the text contains the prefix of any of the four photo hosts, or (with `withShortLinkHosts`)
  // also of Twitgoo and Mobypicture. Case-sensitive.
  static bool textLinksPhoto(std::string_view text, bool withShortLinkHosts);
  // Whether a web address is a photo's page that a status pane shows in its photo viewer: TwitPic (not its
  // bare home page), yFrog, ImgLy, and TweetPhoto with `withTweetPhoto`.
  static bool isPhotoLink(std::string_view address, bool withTweetPhoto);
  // The host of a link that gets a thumbnail (TwitPic, yFrog, ImgLy, TweetPhoto, tested in that order).
  static std::optional<Host> thumbnailHost(std::string_view link);
  // The thumbnail element of the page, numbered `index` (0 for the first), for the theme `theTheme`.
  static std::string thumbnailElement(Host host, std::string_view link, int index, int theTheme);
};

}  // namespace veltrin
