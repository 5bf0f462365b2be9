/*
 * Stores one user's data, with setters that replace single fields and getters that return the
 * current value. The two ids are atomics; texts and picture bytes are ordinary members without a
 * lock, so replacing one must not overlap with reading it on another thread. No field is computed
 * from another, and the debug text reads the members directly.
 */
#pragma once
// A user of the photo service. Fields start at zero or absent; scalar fields are read and written whole from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

class Profile {
 public:
  Profile() = default;
  // Copies are ruled out, so holders share one object and see each other's changes.
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  // The debug text.
  std::string description() const;

  // Separate from serviceId: the two are stored apart, and reading both is not one atomic step.
  std::int64_t id() const { return id_.load(); }
  void setId(std::int64_t value) { id_.store(value); }
  // Returned by reference, so copy the text if it must survive a later setComments. The other
  // optional getters work the same way.
  const std::optional<std::string>& comments() const { return comments_; }
  void setComments(std::optional<std::string> value) { comments_ = std::move(value); }
  // Read only by the debug text.
  void setDescription(std::optional<std::string> value) { description_ = std::move(value); }
  const std::optional<std::string>& favorites() const { return favorites_; }
  void setFavorites(std::optional<std::string> value) { favorites_ = std::move(value); }
  const std::optional<std::string>& firstName() const { return firstName_; }
  void setFirstName(std::optional<std::string> value) { firstName_ = std::move(value); }
  const std::optional<std::string>& friends() const { return friends_; }
  void setFriends(std::optional<std::string> value) { friends_ = std::move(value); }
  const std::optional<std::string>& homepage() const { return homepage_; }
  void setHomepage(std::optional<std::string> value) { homepage_ = std::move(value); }
  const std::optional<std::string>& mapTypeForProfile() const { return mapTypeForProfile_; }
  void setMapTypeForProfile(std::optional<std::string> value) { mapTypeForProfile_ = std::move(value); }
  // Despite the plural this is a single text, like friends and favorites, not a list of records.
  const std::optional<std::string>& photos() const { return photos_; }
  void setPhotos(std::optional<std::string> value) { photos_ = std::move(value); }
  const std::optional<std::string>& profileImage() const { return profileImage_; }
  void setProfileImage(std::optional<std::string> value) { profileImage_ = std::move(value); }
  // The bytes are kept apart from the profileImage text: changing that text neither clears nor
  // reloads them, so the caller has to keep the two in step.
  const std::optional<platform::foundation::Data>& profileImageData() const { return profileImageData_; }
  void setProfileImageData(std::optional<platform::foundation::Data> value) { profileImageData_ = std::move(value); }
  const std::optional<std::string>& screenName() const { return screenName_; }
  void setScreenName(std::optional<std::string> value) { screenName_ = std::move(value); }
  std::int64_t serviceId() const { return serviceId_.load(); }
  void setServiceId(std::int64_t value) { serviceId_.store(value); }
  const std::optional<std::string>& settings() const { return settings_; }
  void setSettings(std::optional<std::string> value) { settings_ = std::move(value); }
  const std::optional<std::string>& views() const { return views_; }
  void setViews(std::optional<std::string> value) { views_ = std::move(value); }

 private:
  // Zero is the starting value and can't be told from an id that was set to 0.
  std::atomic<std::int64_t> id_{0};
  // An absent text prints as "(null)" in the debug text, while an empty one prints as nothing
  // after its equals sign.
  std::optional<std::string> comments_;
  std::optional<std::string> description_;
  std::optional<std::string> favorites_;
  std::optional<std::string> firstName_;
  std::optional<std::string> friends_;
  std::optional<std::string> homepage_;
  std::optional<std::string> mapTypeForProfile_;
  std::optional<std::string> photos_;
  std::optional<std::string> profileImage_;
  std::optional<platform::foundation::Data> profileImageData_;
  std::optional<std::string> screenName_;
  std::atomic<std::int64_t> serviceId_{0};
  std::optional<std::string> settings_;
  std::optional<std::string> views_;
};

}  // namespace veltrin
