#pragma once
// Whether a user voted on a photo. Fields start at zero or absent; scalar fields are read and written whole from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

class VoteStatus {
 public:
  VoteStatus() = default;
  VoteStatus(const VoteStatus&) = delete;
  VoteStatus& operator=(const VoteStatus&) = delete;

  // The debug text.
  std::string description() const;

  std::int64_t photoId() const { return photoId_.load(); }
  void setPhotoId(std::int64_t value) { photoId_.store(value); }
  std::int64_t userId() const { return userId_.load(); }
  void setUserId(std::int64_t value) { userId_.store(value); }
  const std::optional<std::string>& status() const { return status_; }
  void setStatus(std::optional<std::string> value) { status_ = std::move(value); }

 private:
  std::atomic<std::int64_t> photoId_{0};
  std::atomic<std::int64_t> userId_{0};
  std::optional<std::string> status_;
};

}  // namespace veltrin
