#pragma once
// A page of comments. Fields start at zero or absent; scalar fields are read and written whole from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

class Comment;

class Comments {
 public:
  Comments() = default;
  Comments(const Comments&) = delete;
  Comments& operator=(const Comments&) = delete;

  // The debug text.
  std::string description() const;

  std::int32_t count() const { return count_.load(); }
  void setCount(std::int32_t value) { count_.store(value); }
  std::int32_t startIndex() const { return startIndex_.load(); }
  void setStartIndex(std::int32_t value) { startIndex_.store(value); }
  std::int64_t photoId() const { return photoId_.load(); }
  void setPhotoId(std::int64_t value) { photoId_.store(value); }
  const std::shared_ptr<std::vector<std::shared_ptr<Comment>>>& list() const { return list_; }
  void setList(std::shared_ptr<std::vector<std::shared_ptr<Comment>>> value) { list_ = std::move(value); }

 private:
  std::atomic<std::int32_t> count_{0};
  std::atomic<std::int32_t> startIndex_{0};
  std::atomic<std::int64_t> photoId_{0};
  std::shared_ptr<std::vector<std::shared_ptr<Comment>>> list_;
};

}  // namespace veltrin
