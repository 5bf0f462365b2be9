#pragma once
// A page of the social feed. Fields start at zero or absent; scalar fields are read and written whole from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

class SocialFeedEvent;

class SocialFeed {
 public:
  SocialFeed() = default;
  SocialFeed(const SocialFeed&) = delete;
  SocialFeed& operator=(const SocialFeed&) = delete;

  // The debug text.
  std::string description() const;

  std::int32_t count() const { return count_.load(); }
  void setCount(std::int32_t value) { count_.store(value); }
  std::int32_t startIndex() const { return startIndex_.load(); }
  void setStartIndex(std::int32_t value) { startIndex_.store(value); }
  const std::optional<std::string>& filter() const { return filter_; }
  void setFilter(std::optional<std::string> value) { filter_ = std::move(value); }
  const std::shared_ptr<std::vector<std::shared_ptr<SocialFeedEvent>>>& list() const { return list_; }
  void setList(std::shared_ptr<std::vector<std::shared_ptr<SocialFeedEvent>>> value) { list_ = std::move(value); }

 private:
  std::atomic<std::int32_t> count_{0};
  std::atomic<std::int32_t> startIndex_{0};
  std::optional<std::string> filter_;
  std::shared_ptr<std::vector<std::shared_ptr<SocialFeedEvent>>> list_;
};

}  // namespace veltrin
