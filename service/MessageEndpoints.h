#pragma once
// Direct messages: received, sent, new and destroy.
namespace veltrin::service {

class Router;
struct ServiceContext;

class MessageEndpoints {
 public:
  static void add(Router& router, ServiceContext& context);
};

}  // namespace veltrin::service
