#include "Classes/views/BundleImages.h"

#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/foundation/Paths.h"
#include "platform/graphics/GraphicsContext.h"

namespace veltrin {

namespace {

std::mutex gMutex;
std::map<std::string, platform::graphics::Image>& cache() {
  static std::map<std::string, platform::graphics::Image> images;
  return images;
}

platform::graphics::Image load(const std::string& name) {
  using platform::foundation::Paths;
  // From the resources folder itself the image keeps its bundle name, by which a person's test finds it.
  if (!Paths::resourcePath(name).empty()) {
    platform::graphics::Image image = platform::graphics::Image::named(name);
    if (!image.isNull()) return image;
  }
  std::string path = Paths::resourcePath(name);
  if (path.empty()) path = Paths::resourcePath("images/" + name);
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  platform::foundation::Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return platform::graphics::Image::decode(bytes);
}

}  // namespace

platform::graphics::Image BundleImages::named(const std::string& name) {
  std::lock_guard<std::mutex> lock(gMutex);
  auto found = cache().find(name);
  if (found != cache().end()) return found->second;
  platform::graphics::Image image = load(name);
  // Missing images are not remembered: the resources may arrive later in a run (tests).
  if (!image.isNull()) cache().emplace(name, image);
  return image;
}

void BundleImages::drawFilling(const std::string& name, double width, double height) {
  auto context = platform::graphics::GraphicsContext::currentContext();
  platform::graphics::Image image = named(name);
  if (!context || image.isNull()) return;
  context->drawImage(image, platform::graphics::Rect(0, 0, width, height));
}

void BundleImages::clear() {
  std::lock_guard<std::mutex> lock(gMutex);
  cache().clear();
}

}  // namespace veltrin
