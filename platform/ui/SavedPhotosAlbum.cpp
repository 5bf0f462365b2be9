/*
 * Saves images as numbered PNG files in a folder that can be changed at run time. writeImage()
 * encodes first, then creates the folder, claims an unused name and writes the bytes, removing the
 * file if that fails.
 */
#include "platform/ui/SavedPhotosAlbum.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "platform/foundation/Paths.h"

namespace platform::ui {
namespace {

std::mutex& lock() {
  static std::mutex m;
  return m;
}

std::optional<std::string>& chosenFolder() {
  static std::optional<std::string> folder;
  return folder;
}

}  // namespace

std::string SavedPhotosAlbum::folder() {
  // The mutex guards only the folder setting and is not recursive, so folder() must not be called
  // with it held. writeImage() gets a copy and writes unlocked.
  std::lock_guard guard(lock());
  if (chosenFolder()) return *chosenFolder();
  return foundation::Paths::dataHome() + "/Saved Photos";
}

void SavedPhotosAlbum::setFolder(std::optional<std::string> folder) {
  std::lock_guard guard(lock());
  chosenFolder() = std::move(folder);
}

std::optional<std::string> SavedPhotosAlbum::writeImage(const graphics::Image& image) {
  if (image.isNull()) return std::nullopt;
  foundation::Data png = image.encodePNG();
  if (png.empty()) return std::nullopt;
  std::string directory = folder();
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return std::nullopt;
  // O_EXCL picks a name no other writer took, in this process or another.
  for (int number = 1; number < 1000000; ++number) {
    std::string path = directory + "/IMG_" + std::to_string(number) + ".png";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      // Only a taken name moves on to the next number; other errors give up.
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    std::size_t written = 0;
    while (written < png.size()) {
      // write() may take fewer bytes than offered, so the loop continues from the count so far.
      ssize_t n = ::write(fd, png.data() + written, png.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    bool ok = written == png.size() && ::close(fd) == 0;
    if (!ok) {
      // The test above calls close() only after a full write; after a short one the descriptor is
      // still open.
      if (written != png.size()) ::close(fd);
      ::unlink(path.c_str());
      return std::nullopt;
    }
    return path;
  }
  return std::nullopt;
}

}  // namespace platform::ui
