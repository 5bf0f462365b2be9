#pragma once
// The status timelines: home, mentions, public, a user's, a list's, the three retweet lists and
// favourites.
namespace veltrin::service {

class Router;
struct ServiceContext;

class TimelineEndpoints {
 public:
  static void add(Router& router, ServiceContext& context);
};

}  // namespace veltrin::service
