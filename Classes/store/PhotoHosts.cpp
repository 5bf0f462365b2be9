/*
 * Finds links to photo services by plain, case-sensitive substring search, so a prefix counts
 * wherever it stands in the text. The three tests share linksTo, which tries a host's public
 * prefix and then its configured one; they differ in which hosts they ask for and in what order. A
 * caller gets a host from thumbnailHost and hands it with the same link to thumbnailElement, which
 * builds the thumbnail's address from the link alone and requests nothing.
 */
#include "Classes/store/PhotoHosts.h"

#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/store/PageEscaping.h"

#include <vector>

namespace veltrin {
namespace {

constexpr std::string_view kTwitPicHost = "twitpic.com";
constexpr std::string_view kImgLyHost = "img.ly";
constexpr std::string_view kTweetPhotoAPIHost = "api.tweetphoto.com";

constexpr std::string_view kBoxOpening =
    "style=\"border-radius: 6px;-moz-border-radius: 6px;-khtml-border-radius: 6px;-webkit-border-radius: "
    "6px;width: 72px;height: 72px;float:right;margin-left:3 px;margin-right:";

// The result serves as an index into the configured addresses, so a value outside the enum falls
// back to a valid entry.
OutsideServiceHosts::Service pagesOf(PhotoHosts::Host host) {
  switch (host) {
    case PhotoHosts::YFrog: return OutsideServiceHosts::YFrog;
    case PhotoHosts::TwitPic: return OutsideServiceHosts::TwitPicPages;
    case PhotoHosts::ImgLy: return OutsideServiceHosts::ImgLy;
    case PhotoHosts::TweetPhoto: return OutsideServiceHosts::TweetPhoto;
    case PhotoHosts::Twitgoo: return OutsideServiceHosts::Twitgoo;
    case PhotoHosts::Mobypicture: return OutsideServiceHosts::MobypicturePages;
  }
  return OutsideServiceHosts::YFrog;
}

// The configured prefixes of all hosts, read once per call of the caller.
struct ConfiguredPrefixes {
  std::vector<std::string> all = OutsideServiceHosts::addresses();
  // Indexed by the Service value, so addresses() has to list its entries in that enum's order;
  // at() throws if the list is shorter. The added slash keeps a longer host or path that merely
  // begins alike from matching.
  std::string of(PhotoHosts::Host host) const { return all.at(static_cast<std::size_t>(pagesOf(host))) + "/"; }
};

bool linksTo(std::string_view text, PhotoHosts::Host host, const ConfiguredPrefixes& configured) {
  return text.find(PhotoHosts::prefix(host)) != std::string_view::npos ||
         text.find(configured.of(host)) != std::string_view::npos;
}

// A link without a slash is returned whole, and one that ends in a slash gives an empty string.
std::string lastPathSegment(std::string_view link) {
  std::size_t slash = link.rfind('/');
  return std::string(slash == std::string_view::npos ? link : link.substr(slash + 1));
}

}  // namespace

std::string_view PhotoHosts::prefix(Host host) {
  switch (host) {
    case YFrog: return "http://yfrog.";
    case TwitPic: return "http://twitpic.com";
    case ImgLy: return "http://img.ly/";
    case TweetPhoto: return "http://tweetphoto.com/";
    case Twitgoo: return "http://twitgoo.com";
    case Mobypicture: return "http://moby.to";
  }
  // A host added to the enum needs its case above: an empty prefix is found in every text, so
  // linksTo would accept anything for it.
  return {};
}

std::string PhotoHosts::configuredPrefix(Host host) { return OutsideServiceHosts::address(pagesOf(host)) + "/"; }

bool PhotoHosts::textLinksPhoto(std::string_view text, bool withShortLinkHosts) {
  // Spares texts without a link the reading of the configured addresses. It also means that a
  // configured address is found only in a text that holds "http".
  if (text.find("http") == std::string_view::npos) return false;
  ConfiguredPrefixes configured;
  for (Host host : {YFrog, TwitPic, ImgLy, TweetPhoto, Twitgoo, Mobypicture}) {
    if (!withShortLinkHosts && (host == Twitgoo || host == Mobypicture)) continue;
    if (linksTo(text, host, configured)) return true;
  }
  return false;
}

bool PhotoHosts::isPhotoLink(std::string_view address, bool withTweetPhoto) {
  ConfiguredPrefixes configured;
  // The TwitPic site's bare home page is no photo.
  const std::string twitPic = std::string(prefix(TwitPic)) + "/";
  const std::string twitPicConfigured = configured.of(TwitPic);
  const auto holds = [&](const std::string& part) {
    return address.find(part) != std::string_view::npos && address != part;
  };
  if (holds(twitPic) || holds(twitPicConfigured)) return true;
  return linksTo(address, YFrog, configured) || linksTo(address, ImgLy, configured) ||
         (withTweetPhoto && linksTo(address, TweetPhoto, configured));
}

std::optional<PhotoHosts::Host> PhotoHosts::thumbnailHost(std::string_view link) {
  if (link.find("http") == std::string_view::npos) return std::nullopt;
  ConfiguredPrefixes configured;
  for (Host host : {TwitPic, YFrog, ImgLy, TweetPhoto}) {
    if (linksTo(link, host, configured)) return host;
  }
  return std::nullopt;
}

std::string PhotoHosts::thumbnailElement(Host host, std::string_view link, int index, int theTheme) {
  // The link sits in a CSS url('…') inside a double-quoted attribute and in a double-quoted href.
  const std::string target = PageEscaping::attributeURL(link);
  const char* boxColour = theTheme == 1 ? "rgb(238, 238, 238)" : "rgb(51, 51, 51)";
  const std::string number = std::to_string(index);
  // The first box keeps a margin of 2, later ones 110.
  const std::string margin = index == 0 ? "2" : "110";
  std::string element;
  element.reserve(512 + 2 * target.size());
  if (host == YFrog) {
    element.append("<div id = \"").append(number).append("\"  ").append(kBoxOpening).append(margin);
    element.append(" px;padding: 1px ;margin: 5px;background-color:").append(boxColour);
    element.append(";background-image: url('").append(target).append(".th.jpg');\"><a  class = \"box\" href=\"");
    element.append(target).append("\"></a></div>");
    return element;
  }
  // A link of the configured address gets its thumbnail from there too.
  const std::string configured = configuredPrefix(host);
  // A link that holds both prefixes counts as a public one.
  const bool atConfigured = link.find(prefix(host)) == std::string_view::npos &&
                            link.find(configured) != std::string_view::npos;
  // The closing slash is cut because the paths appended below begin with one.
  const std::string base =
      atConfigured ? PageEscaping::attributeURL(configured.substr(0, configured.size() - 1)) : std::string();
  std::string address;
  switch (host) {
    case TwitPic:
      address = (atConfigured ? base : "http://" + std::string(kTwitPicHost)) + "/show/thumb/" + lastPathSegment(target);
      break;
    case ImgLy:
      address = (atConfigured ? base : "http://" + std::string(kImgLyHost)) + "/show/thumb/" + lastPathSegment(target);
      break;
    default:
      // Here the whole link travels as a query value instead of its last segment.
      address = (atConfigured ? base : "http://" + std::string(kTweetPhotoAPIHost)) +
                "/api/TPAPI.svc/imagefromurl?size=thumbnail&amp;url=" + target;
      break;
  }
  element.append("<div id = \"").append(number).append("\" ").append(kBoxOpening).append(margin);
  element.append(" px;padding: 1px ;margin: 5px;background-color:").append(boxColour);
  element.append(";background-image: url('").append(address).append("');\"><a class = \"box\" href=\"");
  element.append(target).append("\"></a></div>");
  return element;
}

}  // namespace veltrin
