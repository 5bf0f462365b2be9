#pragma once
// The read-later services (a login check and an add call each, answered with the status texts their
// clients read) and the link-saving service's add page. The services' accounts are the users of the
// service, with their passwords.
namespace veltrin::service {

class Router;
struct ServiceContext;

class ReadingEndpoints {
 public:
  static void add(Router& router, ServiceContext& context);
};

}  // namespace veltrin::service
