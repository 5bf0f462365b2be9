/*
 * Holds the values of one comment, filled in through the setters and read back through the getters
 * or as one text. The numbers are separate atomics, so two of them read in a row may come from
 * different updates. The optional strings have no such protection: setting one while another
 * thread reads it needs a lock outside this class.
 */
#pragma once
// One comment on a photo. Fields start at zero or absent; scalar fields are read and written whole from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

class Comment {
 public:
  Comment() = default;
  // Not copyable, as the atomic members are not; Comments shares these objects through shared_ptr.
  Comment(const Comment&) = delete;
  Comment& operator=(const Comment&) = delete;

  // The debug text.
  std::string description() const;

  std::int64_t date() const { return date_.load(); }
  void setDate(std::int64_t value) { date_.store(value); }
  // Returns a reference to the stored field, so a later set changes what the caller sees; copy the
  // value to keep it.
  const std::optional<std::string>& dateString() const { return dateString_; }
  void setDateString(std::optional<std::string> value) { dateString_ = std::move(value); }
  std::int64_t id() const { return id_.load(); }
  void setId(std::int64_t value) { id_.store(value); }
  std::int64_t imageId() const { return imageId_.load(); }
  void setImageId(std::int64_t value) { imageId_.store(value); }
  const std::optional<std::string>& message() const { return message_; }
  void setMessage(std::optional<std::string> value) { message_ = std::move(value); }
  std::int64_t profileId() const { return profileId_.load(); }
  void setProfileId(std::int64_t value) { profileId_.store(value); }
  const std::optional<std::string>& profileImage() const { return profileImage_; }
  void setProfileImage(std::optional<std::string> value) { profileImage_ = std::move(value); }
  const std::optional<std::string>& screenName() const { return screenName_; }
  void setScreenName(std::optional<std::string> value) { screenName_ = std::move(value); }

 private:
  std::atomic<std::int64_t> date_{0};
  std::optional<std::string> dateString_;
  std::atomic<std::int64_t> id_{0};
  std::atomic<std::int64_t> imageId_{0};
  std::optional<std::string> message_;
  std::atomic<std::int64_t> profileId_{0};
  std::optional<std::string> profileImage_;
  std::optional<std::string> screenName_;
};

}  // namespace veltrin
