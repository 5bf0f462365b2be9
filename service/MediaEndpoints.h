#pragma once
// Images and pages the statuses link to: avatars in their sizes, the stand-in photo hosts' pages,
// thumbnails and full images, and the linked article pages.
#include <map>
#include <mutex>
#include <string>

namespace veltrin::service {

class Router;
struct ServiceContext;

class MediaEndpoints {
 public:
  static void add(Router& router, ServiceContext& context);
  // A generated avatar: a gradient with a disc, its colours drawn from the user id.
  static std::string avatarPng(int64_t userId, int size);
  // A generated photo of the given code.
  static std::string photoPng(const std::string& code, int width, int height);
};

}  // namespace veltrin::service
