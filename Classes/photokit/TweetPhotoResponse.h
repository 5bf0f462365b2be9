/*
 * Holds what a photo upload returned: three atomic numeric ids and seven optional texts, filled
 * through setters and dumped by description(). Only the ids are atomic; the texts carry no lock,
 * so setting one while another thread reads it needs synchronization outside the class.
 */
#pragma once
// The result of a photo upload. Fields start at zero or absent; scalar fields are read and written whole from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

class TweetPhotoResponse {
 public:
  TweetPhotoResponse() = default;
  // The atomic members rule out copying in any case, and declaring these deleted also suppresses
  // moves, so an instance is shared by pointer or reference.
  TweetPhotoResponse(const TweetPhotoResponse&) = delete;
  TweetPhotoResponse& operator=(const TweetPhotoResponse&) = delete;

  // The debug text.
  std::string description() const;

  // The text getters return a reference into the object, so a later set can invalidate a string
  // taken from it; nullopt means absent and differs from an empty string.
  const std::optional<std::string>& large() const { return large_; }
  void setLarge(std::optional<std::string> value) { large_ = std::move(value); }
  // Zero is also the starting value, so an id that was never set cannot be told from one set to 0.
  std::int64_t mediaId() const { return mediaId_.load(); }
  void setMediaId(std::int64_t value) { mediaId_.store(value); }
  const std::optional<std::string>& mediaUrl() const { return mediaUrl_; }
  void setMediaUrl(std::optional<std::string> value) { mediaUrl_ = std::move(value); }
  const std::optional<std::string>& medium() const { return medium_; }
  void setMedium(std::optional<std::string> value) { medium_ = std::move(value); }
  const std::optional<std::string>& original() const { return original_; }
  void setOriginal(std::optional<std::string> value) { original_ = std::move(value); }
  std::int64_t photoId() const { return photoId_.load(); }
  void setPhotoId(std::int64_t value) { photoId_.store(value); }
  const std::optional<std::string>& sessionKeyResponse() const { return sessionKeyResponse_; }
  void setSessionKeyResponse(std::optional<std::string> value) { sessionKeyResponse_ = std::move(value); }
  const std::optional<std::string>& thumbnail() const { return thumbnail_; }
  void setThumbnail(std::optional<std::string> value) { thumbnail_ = std::move(value); }
  const std::optional<std::string>& status() const { return status_; }
  void setStatus(std::optional<std::string> value) { status_ = std::move(value); }
  std::int64_t userId() const { return userId_.load(); }
  void setUserId(std::int64_t value) { userId_.store(value); }

 private:
  std::optional<std::string> large_;
  std::atomic<std::int64_t> mediaId_{0};
  std::optional<std::string> mediaUrl_;
  std::optional<std::string> medium_;
  std::optional<std::string> original_;
  std::atomic<std::int64_t> photoId_{0};
  std::optional<std::string> sessionKeyResponse_;
  std::optional<std::string> thumbnail_;
  std::optional<std::string> status_;
  std::atomic<std::int64_t> userId_{0};
};

}  // namespace veltrin
