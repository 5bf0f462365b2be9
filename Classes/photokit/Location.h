#pragma once
// Where a photo was taken. Fields start at zero or absent; scalar fields are read and written whole from any thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace veltrin {

class Location {
 public:
  Location() = default;
  Location(const Location&) = delete;
  Location& operator=(const Location&) = delete;

  // The debug text.
  std::string description() const;

  float latitude() const { return latitude_.load(); }
  void setLatitude(float value) { latitude_.store(value); }
  float longitude() const { return longitude_.load(); }
  void setLongitude(float value) { longitude_.store(value); }

 private:
  std::atomic<float> latitude_{0};
  std::atomic<float> longitude_{0};
};

}  // namespace veltrin
