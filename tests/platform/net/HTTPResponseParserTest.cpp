#include "platform/net/HTTPResponseParser.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::net {
namespace {

struct Parsed {
  int status = 0;
  std::string reason;
  std::string body;
  int heads = 0;
  bool complete = false;
  HTTPResponseParser::Failure failure = HTTPResponseParser::Failure::None;
  std::size_t used = 0;
  bool keepAlive = false;
};

// Feeds `wire` in pieces of `piece` bytes (0: all at once), then the end of the connection when `eof`.
Parsed parse(const std::string& wire, std::size_t piece = 0, bool eof = false, bool head = false,
             std::size_t maxHeader = HTTPResponseParser::kDefaultMaxHeaderBytes, std::uint64_t maxBody = UINT64_MAX) {
  Parsed out;
  HTTPResponseParser parser(maxHeader, maxBody);
  parser.setHeadRequest(head);
  HTTPResponseParser::Callbacks callbacks;
  callbacks.onHead = [&](const HTTPResponseParser::Head& h) {
    ++out.heads;
    out.status = h.statusCode;
    out.reason = h.reason;
  };
  callbacks.onBody = [&](const std::uint8_t* d, std::size_t n) { out.body.append(reinterpret_cast<const char*>(d), n); };
  parser.setCallbacks(callbacks);
  std::size_t step = piece == 0 ? wire.size() : piece;
  for (std::size_t i = 0; i < wire.size() && !parser.isComplete() && !parser.failed(); i += step) {
    std::size_t n = std::min(step, wire.size() - i);
    out.used += parser.feed(reinterpret_cast<const std::uint8_t*>(wire.data() + i), n);
  }
  if (eof) parser.finish();
  out.complete = parser.isComplete();
  out.failure = parser.failure();
  out.keepAlive = parser.shouldKeepAlive();
  return out;
}

TEST(HTTPResponseParser, ReadsSizedChunkedAndCloseDelimitedBodiesInAnyPieces) {
  struct Case {
    const char* name;
    std::string wire;
    bool eof;
    std::string body;
    bool keepAlive;
  } cases[] = {
      {"sized", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, "hello", true},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", false,
       "hello world", true},
      {"chunked with extension and trailer",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\n0\r\nX-T: 1\r\n\r\n", false, "abc", true},
      {"close delimited", "HTTP/1.1 200 OK\r\n\r\nuntil the end", true, "until the end", false},
      {"HTTP/1.0 without keep-alive", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", false, "ok", false},
      {"connection close", "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 2\r\n\r\nok", false, "ok", false},
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, "", true},
      {"interim reply skipped", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nx", false,
       "x", true},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      Parsed p = parse(c.wire, piece, c.eof);
      EXPECT_TRUE(p.complete) << c.name << " piece " << piece;
      EXPECT_EQ(p.failure, HTTPResponseParser::Failure::None) << c.name;
      EXPECT_EQ(p.body, c.body) << c.name << " piece " << piece;
      EXPECT_EQ(p.heads, 1) << c.name;
      EXPECT_EQ(p.keepAlive, c.keepAlive) << c.name;
    }
  }
}

TEST(HTTPResponseParser, StopsAtTheEndOfTheResponse) {
  std::string wire = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nokHTTP/1.1 200 OK\r\n";
  Parsed p = parse(wire);
  EXPECT_TRUE(p.complete);
  EXPECT_EQ(p.used, wire.find("okHTTP") + 2);
  EXPECT_EQ(p.reason, "OK");
}

TEST(HTTPResponseParser, HeadRepliesHaveNoBodyWhateverTheirLength) {
  Parsed p = parse("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n", 0, false, true);
  EXPECT_TRUE(p.complete);
  EXPECT_EQ(p.body, "");
}

TEST(HTTPResponseParser, BadInputEndsInOneClearFailure) {
  std::string bigHeader = "HTTP/1.1 200 OK\r\nX-Big: " + std::string(70 * 1024, 'a') + "\r\n\r\n";
  struct Case {
    const char* name;
    std::string wire;
    bool eof;
    std::uint64_t maxBody;
    HTTPResponseParser::Failure failure;
  } cases[] = {
      {"garbage status line", "hello there\r\n\r\n", false, UINT64_MAX, HTTPResponseParser::Failure::Malformed},
      {"invalid chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, UINT64_MAX,
       HTTPResponseParser::Failure::Malformed},
      {"header over the limit", bigHeader, false, UINT64_MAX, HTTPResponseParser::Failure::HeaderTooLarge},
      {"announced body over the limit", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", false, 100,
       HTTPResponseParser::Failure::BodyTooLarge},
      {"chunked body over the limit",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n80\r\n" + std::string(128, 'x') + "\r\n0\r\n\r\n", false,
       100, HTTPResponseParser::Failure::BodyTooLarge},
      {"truncated head", "HTTP/1.1 200 OK\r\nContent-Le", true, UINT64_MAX, HTTPResponseParser::Failure::Truncated},
      {"truncated sized body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, UINT64_MAX,
       HTTPResponseParser::Failure::Truncated},
      {"truncated chunked body", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab", true, UINT64_MAX,
       HTTPResponseParser::Failure::Truncated},
      {"nothing at all", "", true, UINT64_MAX, HTTPResponseParser::Failure::Truncated},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {std::size_t{0}, std::size_t{3}}) {
      Parsed p = parse(c.wire, piece, c.eof, false, HTTPResponseParser::kDefaultMaxHeaderBytes, c.maxBody);
      EXPECT_FALSE(p.complete) << c.name;
      EXPECT_EQ(p.failure, c.failure) << c.name << " piece " << piece;
    }
  }
}

}  // namespace
}  // namespace platform::net
