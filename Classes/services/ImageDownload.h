#pragma once
// Downloads an image on a thread of its own and decodes it there within the graphics layer's limits.
// The body is refused as soon as it outgrows the limits (a huge or endless body), a silent server
// times out, and the answer — the image, or a null image on any failure — reaches `done` on the main
// thread. `done` is also destroyed there, so whatever it holds is released on the main thread.
#include <functional>
#include <string>

#include "platform/graphics/Image.h"

namespace veltrin {

class ImageDownload {
 public:
  static constexpr double kTimeoutSeconds = 60;
  using Done = std::function<void(const platform::graphics::Image& image)>;

  static void start(const std::string& address, Done done);
};

}  // namespace veltrin
