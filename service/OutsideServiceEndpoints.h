#pragma once
// The outside services the client calls, each under its own path prefix: geocoding first.
namespace veltrin::service {

class Router;
struct ServiceContext;

class OutsideServiceEndpoints {
 public:
  static void add(Router& router, ServiceContext& context);
};

}  // namespace veltrin::service
