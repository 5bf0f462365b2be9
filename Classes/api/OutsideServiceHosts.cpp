/*
 * Resolves the address of an outside service from a fixed table that pairs each service with its
 * setting and its default path. addressOf prefers the setting and otherwise builds the default
 * from the hosts it is given. This class keeps no resolved address, so settings are looked up
 * again on each call.
 */
#include "OutsideServiceHosts.h"

#include "ServiceHosts.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {

const std::vector<OutsideServiceHosts::Entry>& OutsideServiceHosts::table() {
  // Rows must follow the order of the enumeration, because address() uses the Service value as the
  // index; a misplaced row would give one service the address of another.
  static const std::vector<Entry> entries = {
      {TwitPicAPI, "TwitPicAPIAddress", false, "/twitpic/api"},
      {TwitPicPages, "TwitPicPagesAddress", false, "/twitpic"},
      {YFrog, "YFrogAddress", false, "/yfrog"},
      {Posterous, "PosterousAddress", false, "/posterous"},
      {TwitVid, "TwitVidAddress", false, "/twitvid"},
      {MobypictureAPI, "MobypictureAPIAddress", false, "/moby/api"},
      {MobypicturePages, "MobypicturePagesAddress", false, "/moby"},
      {Twitgoo, "TwitgooAddress", false, "/twitgoo"},
      {ImgLy, "ImgLyAddress", false, "/imgly"},
      {TweetPhoto, "TweetPhotoAddress", false, "/tweetphoto"},
      {RenderService, "RenderServiceAddress", false, "/render"},
      {TwitLonger, "TwitLongerAddress", false, "/twitlonger"},
      {TwitLongerLinks, "TwitLongerLinksAddress", false, "/tl"},
      {Instapaper, "InstapaperAddress", true, "/instapaper"},
      {ReadItLater, "ReadItLaterAddress", true, "/readitlater"},
      {TinyURL, "TinyURLAddress", false, "/tinyurl"},
      {BitLy, "BitLyAddress", false, "/bitly"},
  };
  return entries;
}

namespace {

std::string addressOf(const OutsideServiceHosts::Entry& entry, const ServiceHosts& hosts) {
  std::string value = platform::foundation::UserDefaults::standardUserDefaults().stringForKey(entry.settingKey);
  while (!value.empty() && value.back() == '/') value.pop_back();
  // Tested after the slashes are stripped, so a setting of just "/" also falls back to the
  // default.
  if (!value.empty()) return value;
  return entry.secure ? "https://" + hosts.apiSecure + entry.path : "http://" + hosts.api + entry.path;
}

}  // namespace

std::string OutsideServiceHosts::address(Service service) {
  // at() throws std::out_of_range for a value beyond the table.
  return addressOf(table().at(static_cast<std::size_t>(service)), ServiceHosts::current());
}

std::vector<std::string> OutsideServiceHosts::addresses() {
  // Read once, so all defaults in the list come from the same hosts.
  ServiceHosts hosts = ServiceHosts::current();
  std::vector<std::string> all;
  for (const Entry& entry : table()) all.push_back(addressOf(entry, hosts));
  return all;
}

std::string OutsideServiceHosts::apiRoot() { return "http://" + ServiceHosts::current().api + "/"; }

}  // namespace veltrin
