/*
 * Classifies an address a pane's page wants to open and returns the kind with the one value its
 * handler needs; it opens nothing itself. Browser addresses are settled first, then the page's own
 * schemes, and what is left is the page's own load or a link for outside. An address of an own
 * scheme that fails its check is refused and never falls through to the later cases.
 */
#include "Classes/links/PaneLinkRouter.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Classes/api/OutsideServiceHosts.h"
#include "Classes/links/LinkAddress.h"
#include "platform/foundation/Text.h"

namespace veltrin {
namespace {

namespace text = platform::foundation::text;
constexpr std::string_view kLongTextPublicPrefix = "http://tl.gd/";

bool contains(std::string_view address, std::string_view part) { return address.find(part) != std::string_view::npos; }

std::string_view after(std::string_view address, std::string_view marker) {
  // The marker must be present, which longTextMessageID makes sure of with contains before it
  // calls this.
  return address.substr(address.find(marker) + marker.size());
}

// What follows "scheme://" in a link of one of the page's own schemes; nullopt when it is not written so.
std::optional<std::string_view> afterOwnScheme(std::string_view address, std::string_view scheme) {
  std::string_view rest = address.substr(std::min(scheme.size(), address.size()));
  if (scheme.empty() || !rest.starts_with("://")) return std::nullopt;
  return rest.substr(3);
}

std::optional<double> finiteNumber(std::string_view part) { return text::finiteNumber(text::trimWhitespace(part)); }

}  // namespace

bool PaneLinkRouter::isScreenName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    // Plain ASCII ranges, so the result does not depend on the locale.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool PaneLinkRouter::isPlace(std::string_view place) {
  // Split at the first comma: "35.6,139.7" passes, while "91,0" fails on its latitude.
  const std::size_t comma = place.find(',');
  if (comma == std::string_view::npos) return false;
  auto latitude = finiteNumber(place.substr(0, comma));
  auto longitude = finiteNumber(place.substr(comma + 1));
  return latitude && longitude && std::fabs(*latitude) <= 90 && std::fabs(*longitude) <= 180;
}

bool PaneLinkRouter::longTextMessageID(std::string_view address, std::string* messageID) {
  // Kept in a named string because the loop below holds a view of it.
  const std::string configured = OutsideServiceHosts::address(OutsideServiceHosts::TwitLongerLinks) + "/";
  for (std::string_view prefix : {std::string_view(kLongTextPublicPrefix), std::string_view(configured)}) {
    if (contains(address, prefix)) {
      *messageID = std::string(after(address, prefix));
      return true;
    }
  }
  return false;
}

PaneLink PaneLinkRouter::route(std::string_view address, bool ownPageLoad, const Options& options) {
  using Kind = PaneLink::Kind;
  // Read as the engine reads it, so "a.b:1" has the scheme "a.b" and is not turned into a web
  // address.
  const LinkAddress link(address, LinkAddress::WrittenBy::Engine);
  if (link.opens() == LinkAddress::Opens::Browser) {
    const std::string& web = link.address();
    // The photo test comes before the long-text test, so an address that passes both opens as a
    // photo. Web is what remains.
    if (options.isPhoto && options.isPhoto(web)) return {Kind::Photo, web};
    std::string messageID;
    if (longTextMessageID(web, &messageID)) return {Kind::LongText, messageID};
    return {Kind::Web, web};
  }
  // The page's own schemes lead the address; anywhere else they are only text (javascript:…'profile://').
  const std::optional<std::string_view> rest = afterOwnScheme(address, link.scheme());
  if (link.scheme() == "profile") {
    if (!rest) return {Kind::Refused, {}};
    auto name = text::replacePercentEscapes(*rest);
    if (!name || !isScreenName(*name)) return {Kind::Refused, {}};
    // The comparison is exact, letter case included; a name in other case is routed as another
    // profile.
    return {*name == options.activeUsername ? Kind::OwnProfile : Kind::Profile, *name};
  }
  if (link.scheme() == "hash") {
    if (!rest) return {Kind::Refused, {}};
    const std::string_view tag = *rest;
    auto decoded = text::replacePercentEscapes(tag);
    if (!decoded) return {Kind::Refused, {}};
    // The tag's own text: what follows the blank and number sign the page links along with it.
    std::string bare = text::trimWhitespace(*decoded);
    if (bare.starts_with("#")) bare.erase(0, 1);
    else if (bare.starts_with("\xEF\xBC\x83")) bare.erase(0, 3);
    if (bare.empty()) return {Kind::Refused, {}};
    // The value is the tag as it stood in the address, still escaped and with its sign; the
    // decoded copy served only for the check.
    return {Kind::Hashtag, std::string(tag)};
  }
  if (link.scheme() == "mapimage") {
    // The empty fallback only gives place a value; a missing "://" is refused by the test on rest.
    const std::string_view place = rest.value_or("");
    if (!rest || !isPlace(place)) return {Kind::Refused, {}};
    return {Kind::Map, std::string(place)};
  }
  // Asked last, so web addresses and own schemes are routed alike during the pane's own load. An
  // address such as "about:blank" is Page during that load and Outside at other times.
  if (ownPageLoad) return {Kind::Page, {}};
  return {Kind::Outside, std::string(address)};
}

}  // namespace veltrin
