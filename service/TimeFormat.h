#pragma once
// The service's time stamps, always in GMT and with English names whatever the locale.
#include <cstdint>
#include <string>

namespace veltrin::service {

class TimeFormat {
 public:
  // "%a %b %d %H:%M:%S +0000 %Y", as the REST replies write created_at.
  static std::string rest(int64_t unixTime);
  // "%a, %d %b %Y %H:%M:%S +0000", as the search replies write it.
  static std::string search(int64_t unixTime);
  // "%Y-%m-%d %H:%M", the keys of the daily and weekly trend replies.
  static std::string minute(int64_t unixTime);
  static int64_t now();
};

}  // namespace veltrin::service
