#pragma once
// Where a streamed request body comes from (a file, a metered stream over bytes, ...).
#include <cstddef>
#include <cstdint>

namespace platform::net {

class HTTPBodySource {
 public:
  virtual ~HTTPBodySource() = default;
  // Up to `maxLength` bytes into `buffer`: the count read, 0 at the end, -1 on an error.
  virtual long long read(std::uint8_t* buffer, std::size_t maxLength) = 0;
  // Called once when the request is sent and when the stream is done with the body.
  virtual void open() {}
  virtual void close() {}
};

}  // namespace platform::net
