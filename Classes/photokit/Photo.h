/*
 * Holds what is known about one photo as plain storage: setters replace a whole field, getters
 * hand back the current one, and no setter touches a second field. Numbers are atomics, while
 * texts, image bytes and linked records are ordinary members without a lock, so a thread that
 * replaces one must not overlap with a thread reading it. The debug text reads a subset of the
 * same fields.
 */
#pragma once
// One photo. Fields start at zero or absent; scalar fields are read and written whole from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

// Forward declarations are enough because shared_ptr members and accessors don't need the full
// type; code that looks inside a linked record must include its header.
class Comments;
class Location;
class Profile;

class Photo {
 public:
  Photo() = default;
  // Copying is ruled out, as the atomic members could not be copied anyway; a photo is passed on
  // by reference or pointer.
  Photo(const Photo&) = delete;
  Photo& operator=(const Photo&) = delete;

  // The debug text.
  std::string description() const;

  // The getter returns a reference to the member, not a copy, so it shows later changes. A
  // reference taken to the bytes inside the optional is no longer valid once the setter has
  // replaced or cleared them. The same holds for the other optional fields.
  const std::optional<platform::foundation::Data>& bigImage() const { return bigImage_; }
  void setBigImage(std::optional<platform::foundation::Data> value) { bigImage_ = std::move(value); }
  const std::optional<std::string>& bigImageURL() const { return bigImageURL_; }
  void setBigImageURL(std::optional<std::string> value) { bigImageURL_ = std::move(value); }
  // Each load or store is atomic by itself, but two of them are not one step: a reader taking
  // likedVotes and then unlikedVotes can see one from before an update and the other from after
  // it.
  std::int32_t commentCount() const { return commentCount_.load(); }
  void setCommentCount(std::int32_t value) { commentCount_.store(value); }
  const std::optional<std::string>& detailsURL() const { return detailsURL_; }
  void setDetailsURL(std::optional<std::string> value) { detailsURL_ = std::move(value); }
  std::int32_t unlikedVotes() const { return unlikedVotes_.load(); }
  void setUnlikedVotes(std::int32_t value) { unlikedVotes_.store(value); }
  std::int64_t gdAlias() const { return gdAlias_.load(); }
  void setGdAlias(std::int64_t value) { gdAlias_.store(value); }
  std::int32_t likedVotes() const { return likedVotes_.load(); }
  void setLikedVotes(std::int32_t value) { likedVotes_.store(value); }
  const std::optional<std::string>& largeImageURL() const { return largeImageURL_; }
  void setLargeImageURL(std::optional<std::string> value) { largeImageURL_ = std::move(value); }
  // May be null. Copying the returned pointer keeps the record alive after setLocation replaces
  // it; holding just the reference does not.
  const std::shared_ptr<Location>& location() const { return location_; }
  void setLocation(std::shared_ptr<Location> value) { location_ = std::move(value); }
  const std::optional<platform::foundation::Data>& mediumImage() const { return mediumImage_; }
  void setMediumImage(std::optional<platform::foundation::Data> value) { mediumImage_ = std::move(value); }
  const std::optional<std::string>& mediumImageURL() const { return mediumImageURL_; }
  void setMediumImageURL(std::optional<std::string> value) { mediumImageURL_ = std::move(value); }
  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> value) { message_ = std::move(value); }
  const std::optional<std::string>& name() const { return name_; }
  void setName(std::optional<std::string> value) { name_ = std::move(value); }
  const std::optional<std::string>& next() const { return next_; }
  void setNext(std::optional<std::string> value) { next_ = std::move(value); }
  const std::optional<std::string>& previous() const { return previous_; }
  void setPrevious(std::optional<std::string> value) { previous_ = std::move(value); }
  const std::optional<std::string>& thumbnailURL() const { return thumbnailURL_; }
  void setThumbnailURL(std::optional<std::string> value) { thumbnailURL_ = std::move(value); }
  const std::optional<platform::foundation::Data>& thumbnailImage() const { return thumbnailImage_; }
  void setThumbnailImage(std::optional<platform::foundation::Data> value) { thumbnailImage_ = std::move(value); }
  std::int64_t tinyAlias() const { return tinyAlias_.load(); }
  void setTinyAlias(std::int64_t value) { tinyAlias_.store(value); }
  std::int64_t photoId() const { return photoId_.load(); }
  void setPhotoId(std::int64_t value) { photoId_.store(value); }
  // The number and uploadDateString are stored separately and neither is derived from the other,
  // so code that changes one must set the other too if they are to agree.
  std::int64_t uploadDate() const { return uploadDate_.load(); }
  void setUploadDate(std::int64_t value) { uploadDate_.store(value); }
  const std::optional<std::string>& uploadDateString() const { return uploadDateString_; }
  void setUploadDateString(std::optional<std::string> value) { uploadDateString_ = std::move(value); }
  const std::shared_ptr<Profile>& user() const { return user_; }
  void setUser(std::shared_ptr<Profile> value) { user_ = std::move(value); }
  // Setting the id leaves the user record as it is, and setting the record does not fill in the
  // id.
  std::int64_t userId() const { return userId_.load(); }
  void setUserId(std::int64_t value) { userId_.store(value); }
  std::int32_t views() const { return views_.load(); }
  void setViews(std::int32_t value) { views_.store(value); }
  const std::shared_ptr<Comments>& photoComments() const { return photoComments_; }
  void setPhotoComments(std::shared_ptr<Comments> value) { photoComments_ = std::move(value); }

 private:
  // Absent differs from present but empty: the first means no value was set or it was cleared, the
  // second that zero bytes were stored.
  std::optional<platform::foundation::Data> bigImage_;
  std::optional<std::string> bigImageURL_;
  // Zero is also the starting value, so a count of 0 can't be told from one that was never set.
  std::atomic<std::int32_t> commentCount_{0};
  std::optional<std::string> detailsURL_;
  std::atomic<std::int32_t> unlikedVotes_{0};
  std::atomic<std::int64_t> gdAlias_{0};
  std::atomic<std::int32_t> likedVotes_{0};
  std::optional<std::string> largeImageURL_;
  std::shared_ptr<Location> location_;
  std::optional<platform::foundation::Data> mediumImage_;
  std::optional<std::string> mediumImageURL_;
  std::optional<std::string> message_;
  std::optional<std::string> name_;
  std::optional<std::string> next_;
  std::optional<std::string> previous_;
  std::optional<std::string> thumbnailURL_;
  std::optional<platform::foundation::Data> thumbnailImage_;
  std::atomic<std::int64_t> tinyAlias_{0};
  std::atomic<std::int64_t> photoId_{0};
  std::atomic<std::int64_t> uploadDate_{0};
  std::optional<std::string> uploadDateString_;
  std::shared_ptr<Profile> user_;
  std::atomic<std::int64_t> userId_{0};
  std::atomic<std::int32_t> views_{0};
  // Shared with whoever set it, so changes made to the record through another pointer show up here
  // and in the debug text.
  std::shared_ptr<Comments> photoComments_;
};

}  // namespace veltrin
