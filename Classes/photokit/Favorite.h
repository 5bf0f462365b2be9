/*
 * Holds one favorite and a shared link to its photo, set and read through plain accessors. The
 * numbers are independent atomics, while the date string and the photo pointer are ordinary
 * members that need outside locking if threads set and read them at once.
 */
#pragma once
// One favorite. Fields start at zero or absent; scalar fields are read and written whole from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

// A declaration is enough for a shared_ptr member; Favorite.cpp includes the full type.
class Photo;

class Favorite {
 public:
  Favorite() = default;
  Favorite(const Favorite&) = delete;
  Favorite& operator=(const Favorite&) = delete;

  // The debug text.
  std::string description() const;

  std::int64_t favoriteDate() const { return favoriteDate_.load(); }
  void setFavoriteDate(std::int64_t value) { favoriteDate_.store(value); }
  const std::optional<std::string>& favoriteDateString() const { return favoriteDateString_; }
  void setFavoriteDateString(std::optional<std::string> value) { favoriteDateString_ = std::move(value); }
  std::int64_t imageId() const { return imageId_.load(); }
  void setImageId(std::int64_t value) { imageId_.store(value); }
  std::int64_t userId() const { return userId_.load(); }
  void setUserId(std::int64_t value) { userId_.store(value); }
  // Null until set. The reference is to the member itself, so copy the pointer to keep the photo
  // alive beyond this object or a later setPhoto.
  const std::shared_ptr<Photo>& photo() const { return photo_; }
  void setPhoto(std::shared_ptr<Photo> value) { photo_ = std::move(value); }

 private:
  std::atomic<std::int64_t> favoriteDate_{0};
  std::optional<std::string> favoriteDateString_;
  std::atomic<std::int64_t> imageId_{0};
  std::atomic<std::int64_t> userId_{0};
  std::shared_ptr<Photo> photo_;
};

}  // namespace veltrin
