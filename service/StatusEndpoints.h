#pragma once
// One status: show, post (with reply, position and source), retweet, delete, favourite marks.
#include <cstdint>
#include <string>
#include <vector>

namespace veltrin::service {

class Router;
class Store;
struct ServiceContext;

class StatusEndpoints {
 public:
  static void add(Router& router, ServiceContext& context);
  // A posted text made safe to store: no control characters but line feeds, trimmed.
  static std::string cleanText(const std::string& text);
  static std::vector<int64_t> mentionedUserIds(Store& store, const std::string& text);
  static constexpr const char* kClientSource = "<a href=\"http://veltrin.example/\" rel=\"nofollow\">Veltrin</a>";
};

}  // namespace veltrin::service
