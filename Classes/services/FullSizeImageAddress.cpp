/*
 * Builds full-size image addresses by substring tests and string assembly alone, with no request
 * made. The public and the local form of a host are rewritten alike, so the result stays with the
 * service the page came from.
 */
#include "FullSizeImageAddress.h"

#include "Classes/api/ServiceHosts.h"
#include "Classes/api/StringUtils.h"
#include "platform/foundation/Text.h"

namespace veltrin {
namespace {

std::string lastPathSegment(const std::string& address) {
  std::size_t slash = address.rfind('/');
  return slash == std::string::npos ? address : address.substr(slash + 1);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

FullSizeImageAddress::Rewrite FullSizeImageAddress::forAddress(const std::string& address) {
  // The stand-in serves each host under its own prefix on the API host.
  const std::string local = "http://" + ServiceHosts::current().api;
  if (contains(address, "http://twitpic.")) return {"http://twitpic.com/show/full/" + lastPathSegment(address)};
  if (contains(address, local + "/twitpic/")) return {local + "/twitpic/show/full/" + lastPathSegment(address)};
  // yfrog takes a suffix on the page address itself, so one line serves both forms.
  if (contains(address, "http://yfrog.") || contains(address, local + "/yfrog/")) return {address + ":iphone"};
  if (contains(address, "http://img.ly/")) return {"http://img.ly/show/full/" + lastPathSegment(address)};
  if (contains(address, local + "/imgly/")) return {local + "/imgly/show/full/" + lastPathSegment(address)};
  // The page address is a query value: escaped so its own "&" and "#" stay inside it.
  if (contains(address, "http://tweetphoto.com/"))
    return {"http://api.tweetphoto.com/api/TPAPI.svc/imagefromurl?size=big&url=" + encodeAsURIComponent(address)};
  if (contains(address, local + "/tweetphoto/"))
    return {local + "/tweetphoto/api/TPAPI.svc/imagefromurl?size=big&url=" + encodeAsURIComponent(address)};
  // me_bigger.png becomes me.png; an address without that mark passes through unchanged.
  return {platform::foundation::text::replaceAll(address, "_bigger", ""), true};
}

}  // namespace veltrin
