#pragma once
// Incremental reader of one HTTP/1.x response (status line, header fields, a sized, chunked or
// close-delimited body) over libhttp-parser, with limits on the header and body sizes. Interim 1xx
// responses are skipped. It stops at the end of the response: bytes after it belong to the connection.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "HTTPHeaders.h"

namespace platform::net {

class HTTPResponseParser {
 public:
  static constexpr std::size_t kDefaultMaxHeaderBytes = 64 * 1024;

  enum class Failure { None, Malformed, HeaderTooLarge, BodyTooLarge, Truncated };

  struct Head {
    int statusCode = 0;
    int versionMajor = 1;
    int versionMinor = 1;
    std::string reason;
    HTTPHeaders headers;
    std::string version() const;     // "HTTP/1.1"
    std::string statusLine() const;  // "HTTP/1.1 200 OK"
  };

  struct Callbacks {
    std::function<void(const Head&)> onHead;
    std::function<void(const std::uint8_t*, std::size_t)> onBody;
    std::function<void()> onComplete;
  };

  explicit HTTPResponseParser(std::size_t maxHeaderBytes = kDefaultMaxHeaderBytes,
                              std::uint64_t maxBodyBytes = UINT64_MAX);
  ~HTTPResponseParser();
  HTTPResponseParser(const HTTPResponseParser&) = delete;
  HTTPResponseParser& operator=(const HTTPResponseParser&) = delete;

  void setCallbacks(Callbacks callbacks);
  // The response answers a HEAD request (no body whatever the headers say).
  void setHeadRequest(bool head);
  // The response answers a CONNECT request (a 2xx reply has no body and ends the HTTP exchange).
  void setConnectRequest(bool connect);

  // Reads bytes; returns how many belong to this response. After a failure or the end of the
  // response nothing more is taken. Callbacks run during the call; abort() from one stops reading.
  std::size_t feed(const std::uint8_t* data, std::size_t length);
  // The peer closed the connection: ends a body that runs to the close, else fails as Truncated.
  void finish();
  void abort();

  bool headComplete() const { return headComplete_; }
  bool isComplete() const { return complete_; }
  bool failed() const { return failure_ != Failure::None; }
  Failure failure() const { return failure_; }
  const std::string& failureText() const { return failureText_; }
  const Head& head() const { return head_; }
  // Whether the connection may carry another request after this response.
  bool shouldKeepAlive() const;
  std::uint64_t bodyBytes() const { return bodyBytes_; }
  std::uint64_t bytesReceived() const { return bytesReceived_; }

 private:
  struct Impl;
  void fail(Failure failure, std::string text);

  std::unique_ptr<Impl> impl_;
  Callbacks callbacks_;
  std::size_t maxHeaderBytes_;
  std::uint64_t maxBodyBytes_;
  bool headRequest_ = false;
  bool connectRequest_ = false;
  bool headComplete_ = false;
  bool complete_ = false;
  bool aborted_ = false;
  bool keepAlive_ = false;
  bool interim_ = false;
  Failure failure_ = Failure::None;
  std::string failureText_;
  Head head_;
  std::string fieldName_;
  std::string fieldValue_;
  bool lastWasValue_ = false;
  std::size_t headerBytes_ = 0;
  std::uint64_t bodyBytes_ = 0;
  std::uint64_t bytesReceived_ = 0;

  friend struct ParserCallbacks;
};

}  // namespace platform::net
