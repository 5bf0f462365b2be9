#pragma once
// The service's time stamps, always in GMT and with English names whatever the locale.
#include <cstdint>
#include <optional>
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
  // "2010-10-25T14:49:50Z"
  static std::string iso(int64_t unixTime);
  // "Mon, 25 Oct 2010 14:49:50 GMT", as HTTP's date headers carry it.
  static std::string http(int64_t unixTime);
  // Reads an HTTP date in that form; nothing for anything else.
  static std::optional<int64_t> parseHttp(const std::string& text);
  static int64_t now();
};

}  // namespace veltrin::service
