#pragma once
// The search API (/search.json with q, rpp, page, since_id, max_id and geocode), trends and saved searches.
#include <string>

namespace veltrin::service {

class Router;
struct ServiceContext;

class SearchEndpoints {
 public:
  static void add(Router& router, ServiceContext& context);
};

}  // namespace veltrin::service
