#pragma once
// Users and the social graph: profiles, friends and followers, follows, blocks, spam reports, the
// account's own profile and avatar.
namespace veltrin::service {

class Router;
struct ServiceContext;

class UserEndpoints {
 public:
  static void add(Router& router, ServiceContext& context);
};

}  // namespace veltrin::service
