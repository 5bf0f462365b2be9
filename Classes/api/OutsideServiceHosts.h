#pragma once
// Where the outside services live: each one's address (an upload or API base, or the prefix of the links
// it gives) is a setting, so the client can talk to the stand-in service or to the real hosts. An address
// is a whole URL prefix without a closing slash. A setting left empty falls back to the default: the
// stand-in's path prefix on the API host (plain http), or on the https host for the read-later services.
#include <string>
#include <vector>

namespace veltrin {

class OutsideServiceHosts {
 public:
  enum Service {
    TwitPicAPI,       // upload base; "/2/upload.json" follows
    TwitPicPages,     // photo pages and their short links
    YFrog,            // upload base and pages
    Posterous,
    TwitVid,
    MobypictureAPI,   // upload base; "/2.0/upload.json" follows
    MobypicturePages,
    Twitgoo,
    ImgLy,
    TweetPhoto,
    RenderService,    // the two-step video upload
    TwitLonger,       // post and read
    TwitLongerLinks,  // the short links of the long texts
    Instapaper,
    ReadItLater,
    TinyURL,          // "/api-create.php" follows; also the host of its short links
    BitLy,            // API base ("/v3/shorten" follows) and the prefix of its short links
  };

  struct Entry {
    Service service;
    const char* settingKey;
    bool secure;       // default on the https host
    const char* path;  // default path prefix on that host
  };

  // Every service, in the order of the enumeration.
  static const std::vector<Entry>& table();
  // The address as configured now.
  static std::string address(Service service);
  // Every address as configured now, indexed by Service (one look at the hosts for all).
  static std::vector<std::string> addresses();
  // The API host's http root with a closing slash ("http://host:port/").
  static std::string apiRoot();
};

}  // namespace veltrin
