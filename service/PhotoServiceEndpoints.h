#pragma once
// The photo service's REST interface under "/tweetphoto/api/tpapi.svc/": Basic credentials of the seeded
// users (or the service's own OAuth access tokens), the API key of the keys file, photos with comments,
// favourites, views, votes and places, profiles, the six settings, the social and user feeds, the
// leaderboard, linked services, the three sign-in paths and the raw upload. Replies in XML, JSON under
// "json/", RSS and Atom for the photo listings under "rss/" and "atom/".
namespace veltrin::service {

class Router;
struct ServiceContext;

class PhotoServiceEndpoints {
 public:
  static constexpr const char* kRoot = "/tweetphoto/api/tpapi.svc/";
  static constexpr int kDefaultPageSize = 20;
  static constexpr int kMaximumPageSize = 100;

  static void add(Router& router, ServiceContext& context);
};

}  // namespace veltrin::service
