#pragma once
// The two URL shorteners: the JSON shorten call with an API login and key, and the plain-text create
// call; their short links redirect to the long ones.
namespace veltrin::service {

class Router;
struct ServiceContext;

class ShortenerEndpoints {
 public:
  static void add(Router& router, ServiceContext& context);
};

}  // namespace veltrin::service
