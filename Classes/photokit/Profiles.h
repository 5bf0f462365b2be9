/*
 * Holds one page of profiles with its position and filter texts. Each field is set by itself, so
 * the page is consistent only once the caller has set them all. The two numbers are atomics; the
 * list pointer and the texts have no lock.
 */
#pragma once
// A page of profiles. Fields start at zero or absent; scalar fields are read and written whole from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

class Profile;

class Profiles {
 public:
  Profiles() = default;
  Profiles(const Profiles&) = delete;
  Profiles& operator=(const Profiles&) = delete;

  // The debug text.
  std::string description() const;

  // Stored as given and not taken from the list, so it may differ from the list's size.
  std::int32_t count() const { return count_.load(); }
  void setCount(std::int32_t value) { count_.store(value); }
  std::int32_t startIndex() const { return startIndex_.load(); }
  void setStartIndex(std::int32_t value) { startIndex_.store(value); }
  // Null until set, which prints differently from an empty list: "(null)" against "()". The vector
  // is shared, so later changes to it by its other holders show here.
  const std::shared_ptr<std::vector<std::shared_ptr<Profile>>>& list() const { return list_; }
  void setList(std::shared_ptr<std::vector<std::shared_ptr<Profile>>> value) { list_ = std::move(value); }
  const std::optional<std::string>& filter() const { return filter_; }
  void setFilter(std::optional<std::string> value) { filter_ = std::move(value); }
  const std::optional<std::string>& linkedServices() const { return linkedServices_; }
  void setLinkedServices(std::optional<std::string> value) { linkedServices_ = std::move(value); }

 private:
  std::atomic<std::int32_t> count_{0};
  std::atomic<std::int32_t> startIndex_{0};
  std::shared_ptr<std::vector<std::shared_ptr<Profile>>> list_;
  std::optional<std::string> filter_;
  std::optional<std::string> linkedServices_;
};

}  // namespace veltrin
