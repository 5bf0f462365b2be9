/*
 * Carries one feed event as plain values behind getters and setters, with no rule linking the
 * fields. The photo id is atomic; the optional texts and shared pointers are not, so a setter must
 * not run beside a reader of the same field. The date and the user are shared records, which other
 * holders can keep after the event is gone.
 */
#pragma once
// One event of the social feed. Fields start at zero or absent; scalar fields are read and written whole from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

// Forward declarations are enough, since a shared_ptr member can hold a type not yet defined; code
// that looks inside one includes its header, as SocialFeedEvent.cpp does.
class Profile;
class TweetPhotoDate;

class SocialFeedEvent {
 public:
  SocialFeedEvent() = default;
  SocialFeedEvent(const SocialFeedEvent&) = delete;
  SocialFeedEvent& operator=(const SocialFeedEvent&) = delete;

  // The debug text.
  std::string description() const;

  const std::optional<std::string>& content() const { return content_; }
  void setContent(std::optional<std::string> value) { content_ = std::move(value); }
  const std::shared_ptr<TweetPhotoDate>& date() const { return date_; }
  void setDate(std::shared_ptr<TweetPhotoDate> value) { date_ = std::move(value); }
  const std::optional<std::string>& eventType() const { return eventType_; }
  void setEventType(std::optional<std::string> value) { eventType_ = std::move(value); }
  const std::optional<std::string>& imageThumbnail() const { return imageThumbnail_; }
  void setImageThumbnail(std::optional<std::string> value) { imageThumbnail_ = std::move(value); }
  std::int64_t photoId() const { return photoId_.load(); }
  void setPhotoId(std::int64_t value) { photoId_.store(value); }
  const std::shared_ptr<Profile>& user() const { return user_; }
  void setUser(std::shared_ptr<Profile> value) { user_ = std::move(value); }

 private:
  std::optional<std::string> content_;
  std::shared_ptr<TweetPhotoDate> date_;
  std::optional<std::string> eventType_;
  std::optional<std::string> imageThumbnail_;
  std::atomic<std::int64_t> photoId_{0};
  std::shared_ptr<Profile> user_;
};

}  // namespace veltrin
