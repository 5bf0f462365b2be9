#pragma once
// Where an address that a status pane's page tries to open leads: the page itself, a profile, a tag
// search, a map, a photo, a long text, a web page, or outside the browser (LinkAddress: mail, or nothing
// and the person told). Addresses of the page's own schemes are taken only when well formed.
#include <functional>
#include <string>
#include <string_view>

namespace veltrin {

struct PaneLink {
  enum class Kind { Page, Refused, OwnProfile, Profile, Hashtag, Map, Photo, LongText, Web, Outside };
  Kind kind = Kind::Refused;
  std::string value;  // the name, the tag as written after "hash://", "lat,long", the message ID or the address
};

class PaneLinkRouter {
 public:
  struct Options {
    std::string activeUsername;
    // Whether a web address is a photo's page, which opens in the photo viewer; none is while unset.
    std::function<bool(std::string_view address)> isPhoto;
  };

  // `ownPageLoad` is true only while the pane loads its own page.
  static PaneLink route(std::string_view address, bool ownPageLoad, const Options& options);

  static bool isScreenName(std::string_view name);
  // "lat,long": two finite numbers, latitude within ±90 and longitude within ±180.
  static bool isPlace(std::string_view place);
  // The long-text link prefixes: the public short-link host and the configured address.
  static bool longTextMessageID(std::string_view address, std::string* messageID);
};

}  // namespace veltrin
