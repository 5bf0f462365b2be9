/*
 * Turns the bytes of one response into a head, pieces of body and an end signal by driving the
 * http_parser library. Bytes passed to feed come back through the static callbacks, which gather
 * header fields, enforce the size limits and call the owner's callbacks. Completion, failure and
 * abort are each final: later bytes are refused. When the connection closes, finish must be
 * called, since a body without a stated length ends only there.
 */
#include "HTTPResponseParser.h"

#include <http_parser.h>

#include <climits>

namespace platform::net {

struct HTTPResponseParser::Impl {
  http_parser parser{};
  http_parser_settings settings{};
  HTTPResponseParser* owner = nullptr;
};

std::string HTTPResponseParser::Head::version() const {
  return "HTTP/" + std::to_string(versionMajor) + "." + std::to_string(versionMinor);
}

std::string HTTPResponseParser::Head::statusLine() const {
  std::string line = version() + " " + std::to_string(statusCode);
  if (!reason.empty()) line += " " + reason;
  return line;
}

// Glue between the C callbacks and the parser object.
struct ParserCallbacks {
  static HTTPResponseParser& self(http_parser* p) { return *static_cast<HTTPResponseParser*>(p->data); }

  static bool countHeader(HTTPResponseParser& s, std::size_t length) {
    // The count runs over the whole head, and a total exactly at the limit still passes.
    s.headerBytes_ += length;
    if (s.headerBytes_ > s.maxHeaderBytes_) {
      s.fail(HTTPResponseParser::Failure::HeaderTooLarge,
             "The response header is larger than " + std::to_string(s.maxHeaderBytes_) + " bytes");
      return false;
    }
    return true;
  }

  static void flushField(HTTPResponseParser& s) {
    // The end of the headers flushes even when there were no fields, and the name check keeps a
    // blank one from being added.
    if (!s.fieldName_.empty()) s.head_.headers.add(s.fieldName_, s.fieldValue_);
    s.fieldName_.clear();
    s.fieldValue_.clear();
    s.lastWasValue_ = false;
  }

  static int onMessageBegin(http_parser* p) {
    auto& s = self(p);
    s.head_ = HTTPResponseParser::Head{};
    s.fieldName_.clear();
    s.fieldValue_.clear();
    s.lastWasValue_ = false;
    s.interim_ = false;
    return 0;
  }

  static int onStatus(http_parser* p, const char* at, std::size_t length) {
    auto& s = self(p);
    if (s.aborted_ || !countHeader(s, length)) return -1;
    s.head_.reason.append(at, length);
    return 0;
  }

  static int onHeaderField(http_parser* p, const char* at, std::size_t length) {
    auto& s = self(p);
    // The 4 is added per piece: "Host" counts 8 in one piece, but 12 when it arrives as "Ho" and
    // "st".
    if (s.aborted_ || !countHeader(s, length + 4)) return -1;
    // The library may deliver a name or value in pieces. A name piece that follows a value starts
    // a new field, so the previous one is stored first; otherwise the piece extends the current
    // name.
    if (s.lastWasValue_) flushField(s);
    s.fieldName_.append(at, length);
    return 0;
  }

  static int onHeaderValue(http_parser* p, const char* at, std::size_t length) {
    auto& s = self(p);
    if (s.aborted_ || !countHeader(s, length)) return -1;
    s.fieldValue_.append(at, length);
    s.lastWasValue_ = true;
    return 0;
  }

  static int onHeadersComplete(http_parser* p) {
    auto& s = self(p);
    if (s.aborted_) return -1;
    flushField(s);
    s.head_.statusCode = static_cast<int>(p->status_code);
    s.head_.versionMajor = p->http_major;
    s.head_.versionMinor = p->http_minor;
    if (s.head_.statusCode >= 100 && s.head_.statusCode < 200 && s.head_.statusCode != 101) {
      // An interim reply: skip it and read the final one.
      s.interim_ = true;
      // The final head gets the full limit again. Returning 1 tells the library there is no body,
      // and onMessageComplete then sees interim_ and doesn't pause, so a 103 and a 200 in one feed
      // call report only the 200.
      s.headerBytes_ = 0;
      return 1;
    }
    // Fails before any body arrives when the stated length is already too large. ULLONG_MAX is the
    // library's mark for no length, and the length in a HEAD reply describes a body that isn't
    // sent. Bodies without a usable length are caught by the running count in onBody.
    if ((p->flags & F_CHUNKED) == 0 && p->content_length != ULLONG_MAX &&
        p->content_length > s.maxBodyBytes_ && !s.headRequest_) {
      s.fail(HTTPResponseParser::Failure::BodyTooLarge,
             "The response body is larger than " + std::to_string(s.maxBodyBytes_) + " bytes");
      return -1;
    }
    s.headComplete_ = true;
    if (s.callbacks_.onHead) s.callbacks_.onHead(s.head_);
    // The onHead callback may have called abort.
    if (s.aborted_) return -1;
    // A return of 2 means no body and no further HTTP on this connection, so bytes after the head
    // belong to the tunnel. A refusal such as 407 is read as an ordinary response.
    if (s.connectRequest_ && s.head_.statusCode >= 200 && s.head_.statusCode < 300) return 2;
    if (s.headRequest_) return 1;
    return 0;
  }

  static int onBody(http_parser* p, const char* at, std::size_t length) {
    auto& s = self(p);
    if (s.aborted_) return -1;
    s.bodyBytes_ += length;
    // The piece that crosses the limit is not delivered: with a limit of 10 and two pieces of 6,
    // only the first reaches the callback.
    if (s.bodyBytes_ > s.maxBodyBytes_) {
      s.fail(HTTPResponseParser::Failure::BodyTooLarge,
             "The response body is larger than " + std::to_string(s.maxBodyBytes_) + " bytes");
      return -1;
    }
    if (s.callbacks_.onBody) s.callbacks_.onBody(reinterpret_cast<const std::uint8_t*>(at), length);
    return s.aborted_ ? -1 : 0;
  }

  static int onMessageComplete(http_parser* p) {
    auto& s = self(p);
    if (s.aborted_) return -1;
    if (s.interim_) {
      s.interim_ = false;
      return 0;
    }
    // Both flags are set before onComplete, so that the callback can already ask shouldKeepAlive.
    s.keepAlive_ = http_should_keep_alive(p) != 0;
    s.complete_ = true;
    // Stops the library right after this response, so that following bytes aren't parsed as
    // another one.
    http_parser_pause(p, 1);
    if (s.callbacks_.onComplete) s.callbacks_.onComplete();
    return 0;
  }
};

HTTPResponseParser::HTTPResponseParser(std::size_t maxHeaderBytes, std::uint64_t maxBodyBytes)
    : impl_(std::make_unique<Impl>()), maxHeaderBytes_(maxHeaderBytes), maxBodyBytes_(maxBodyBytes) {
  http_parser_init(&impl_->parser, HTTP_RESPONSE);
  // The callbacks find the object through this pointer, so it must stay at the same address.
  impl_->parser.data = this;
  http_parser_settings_init(&impl_->settings);
  impl_->settings.on_message_begin = &ParserCallbacks::onMessageBegin;
  impl_->settings.on_status = &ParserCallbacks::onStatus;
  impl_->settings.on_header_field = &ParserCallbacks::onHeaderField;
  impl_->settings.on_header_value = &ParserCallbacks::onHeaderValue;
  impl_->settings.on_headers_complete = &ParserCallbacks::onHeadersComplete;
  impl_->settings.on_body = &ParserCallbacks::onBody;
  impl_->settings.on_message_complete = &ParserCallbacks::onMessageComplete;
}

// Defined here because destroying impl_ needs the complete Impl type.
HTTPResponseParser::~HTTPResponseParser() = default;

void HTTPResponseParser::setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
void HTTPResponseParser::setHeadRequest(bool head) { headRequest_ = head; }
void HTTPResponseParser::setConnectRequest(bool connect) { connectRequest_ = connect; }

void HTTPResponseParser::fail(Failure failure, std::string text) {
  // The first failure wins. A callback that returns -1 makes the library report an error too, and
  // feed would otherwise replace HeaderTooLarge with Malformed.
  if (failure_ != Failure::None) return;
  failure_ = failure;
  failureText_ = std::move(text);
}

void HTTPResponseParser::abort() { aborted_ = true; }

bool HTTPResponseParser::shouldKeepAlive() const { return complete_ && keepAlive_ && !connectRequest_; }

std::size_t HTTPResponseParser::feed(const std::uint8_t* data, std::size_t length) {
  if (complete_ || failed() || aborted_ || length == 0) return 0;
  bytesReceived_ += length;
  std::size_t used = http_parser_execute(&impl_->parser, &impl_->settings, reinterpret_cast<const char*>(data), length);
  auto err = HTTP_PARSER_ERRNO(&impl_->parser);
  if (err == HPE_PAUSED) {
    // Paused at the end of the response; the byte that completed it counts as used.
    http_parser_pause(&impl_->parser, 0);
    return used;
  }
  if (err != HPE_OK && !aborted_) {
    if (err == HPE_HEADER_OVERFLOW) {
      fail(Failure::HeaderTooLarge, "The response header is too large");
    } else {
      fail(Failure::Malformed, std::string("Malformed response: ") + http_errno_description(err));
    }
  }
  return used;
}

void HTTPResponseParser::finish() {
  if (complete_ || failed() || aborted_) return;
  // A zero length tells the library that the input has ended. This completes a body that runs
  // until close, while 7 bytes of a stated 10 leave complete_ false and count as truncated.
  http_parser_execute(&impl_->parser, &impl_->settings, nullptr, 0);
  if (complete_) return;
  fail(Failure::Truncated, headComplete_ ? "The connection closed before the response body ended"
                                         : "The connection closed before a complete response header arrived");
}

}  // namespace platform::net
