#pragma once
// Decodes a gzip or deflate reply body as it arrives (zlib), with a cap on the decoded size.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/foundation/Value.h"

typedef struct z_stream_s z_stream;

namespace platform::net {

class ContentDecoder {
 public:
  enum class Result { Ok, Corrupt, TooLarge };

  // A decoder for a Content-Encoding value ("gzip", "x-gzip", "deflate"); nullptr for identity or unknown.
  static std::unique_ptr<ContentDecoder> forEncoding(std::string_view contentEncoding, std::uint64_t maxOutputBytes);
  ~ContentDecoder();

  // Appends the decoded form of `length` bytes to `out`.
  Result decode(const std::uint8_t* data, std::size_t length, foundation::Data& out);
  // The body ended: false when the compressed stream was cut short.
  bool finish() const { return ended_; }

 private:
  ContentDecoder(bool deflate, std::uint64_t maxOutputBytes);
  Result run(const std::uint8_t* data, std::size_t length, foundation::Data& out);

  std::unique_ptr<z_stream> stream_;
  bool deflate_;
  bool triedRaw_ = false;
  bool started_ = false;
  bool ended_ = false;
  std::uint64_t maxOutput_;
  std::uint64_t produced_ = 0;
};

}  // namespace platform::net
