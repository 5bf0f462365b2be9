#pragma once
// The outside services the client calls, each under its own path prefix: the photo and video hosts,
// the long-text service, the shorteners, the read-later and link-saving services, translation and
// geocoding.
namespace veltrin::service {

class Router;
struct ServiceContext;

class OutsideServiceEndpoints {
 public:
  static void add(Router& router, ServiceContext& context);
};

}  // namespace veltrin::service
