#pragma once
// The date of a feed event. Fields start at zero or absent; scalar fields are read and written whole from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

class TweetPhotoDate {
 public:
  TweetPhotoDate() = default;
  TweetPhotoDate(const TweetPhotoDate&) = delete;
  TweetPhotoDate& operator=(const TweetPhotoDate&) = delete;

  // The debug text.
  std::string description() const;

  std::int64_t uploadDate() const { return uploadDate_.load(); }
  void setUploadDate(std::int64_t value) { uploadDate_.store(value); }
  const std::optional<std::string>& uploadDateString() const { return uploadDateString_; }
  void setUploadDateString(std::optional<std::string> value) { uploadDateString_ = std::move(value); }

 private:
  std::atomic<std::int64_t> uploadDate_{0};
  std::optional<std::string> uploadDateString_;
};

}  // namespace veltrin
