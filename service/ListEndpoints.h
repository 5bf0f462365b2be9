#pragma once
// Lists: a user's lists, subscriptions and memberships, list details and timelines, creating,
// editing and deleting, members and subscribers.
namespace veltrin::service {

class Router;
struct ServiceContext;

class ListEndpoints {
 public:
  static void add(Router& router, ServiceContext& context);
};

}  // namespace veltrin::service
