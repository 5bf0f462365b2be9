#pragma once
// The photo and video hosts the client uploads to, each under its own path prefix, each with the
// credentials, form fields and reply format its client uses; and the render service's two-step video
// upload. Uploads are kept under the data folder and served back at the links the replies give.
#include <cstddef>

namespace veltrin::service {

class Router;
struct ServiceContext;

class PhotoHostEndpoints {
 public:
  static constexpr size_t kMaxPhotoBytes = 5 * 1024 * 1024;

  static void add(Router& router, ServiceContext& context);
};

}  // namespace veltrin::service
