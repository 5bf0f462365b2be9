// The cache behind Image::named: bundle images are read once and shared by every caller.
#include <fstream>
#include <iterator>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageRaster.h"

namespace platform::graphics {

namespace {

struct NamedImages {
  std::shared_mutex mutex;
  std::unordered_map<std::string, Image> images;
};

NamedImages& namedImages() {
  static NamedImages instance;
  return instance;
}

// Bundle names are plain file names: nothing that could reach outside the resources folder.
bool isBundleName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

Image Image::loadNamed(const std::string& name) {
  std::string fileName = name;
  if (fileName.find('.') == std::string::npos) fileName += ".png";
  const std::string path = foundation::Paths::resourcePath(fileName);
  if (path.empty()) return {};
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  foundation::Data bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Screens name many images they never draw (the other orientation's, the other look's): the pixels
  // wait until something draws or reads them; the size is known from the header at once.
  Image image = ImageCodec::decodePNGWhenDrawn(std::move(bytes), {}, nullptr);
  if (image.raster_) image.raster_->bundleName = fileName;
  return image;
}

const std::string& Image::bundleName() const {
  static const std::string none;
  return raster_ ? raster_->bundleName : none;
}

Image Image::named(const std::string& name) {
  if (!isBundleName(name)) return {};
  auto& cache = namedImages();
  {
    std::shared_lock lock(cache.mutex);
    auto it = cache.images.find(name);
    if (it != cache.images.end()) return it->second;
  }
  // Decoded outside the lock; when two threads race for one name, the first stored image wins, so every
  // caller shares one raster.
  Image image = loadNamed(name);
  if (image.isNull()) return image;
  std::unique_lock lock(cache.mutex);
  return cache.images.try_emplace(name, std::move(image)).first->second;
}

std::jthread Image::decodeNamedImagesAhead() {
  std::vector<std::shared_ptr<Raster>> waiting;
  {
    auto& cache = namedImages();
    std::shared_lock lock(cache.mutex);
    for (const auto& entry : cache.images)
      if (!entry.second.raster_->pixelsInMemory()) waiting.push_back(entry.second.raster_);
  }
  if (waiting.empty()) return {};
  return std::jthread([waiting = std::move(waiting)] {
    for (const auto& raster : waiting) raster->pixels();
  });
}

void Image::purgeNamedImages() {
  auto& cache = namedImages();
  std::unique_lock lock(cache.mutex);
  cache.images.clear();
}

}  // namespace platform::graphics
