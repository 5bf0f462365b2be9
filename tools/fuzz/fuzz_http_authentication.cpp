// Challenge parsing of WWW-Authenticate / Proxy-Authenticate values, and answering what was accepted.
// The challenges come through the response parser, as they would from the wire.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/foundation/URL.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPResponseParser.h"

using platform::foundation::URL;
using platform::net::HTTPAuthentication;
using platform::net::HTTPMessage;
using platform::net::HTTPResponseParser;

namespace {

// The 401 or 407 reply whose challenge field carries `value`; nullptr when it does not parse.
std::shared_ptr<HTTPMessage> challengeReply(bool proxy, const std::string& value) {
  // The value goes in unescaped, so a line break in it can start further header fields or end the
  // head early.
  std::string raw = std::string(proxy ? "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: "
                                      : "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: ") +
                    value + "\r\nContent-Length: 0\r\n\r\n";
  HTTPResponseParser parser;
  parser.feed(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size());
  if (!parser.headComplete()) return nullptr;
  const auto& head = parser.head();
  auto reply = HTTPMessage::createResponse(head.statusCode, head.reason);
  // Fields are added one by one in their order, so a repeated challenge field is handed on each
  // time.
  for (const auto& field : head.headers.fields()) reply->addHeaderField(field.first, field.second);
  reply->setHeaderComplete(true);
  return reply;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  bool proxy = input.ConsumeBool();
  std::string second = input.ConsumeRandomLengthString(256);
  std::string value = input.ConsumeRemainingBytesAsString();

  // Parsed here without a response around it, so that values the response parser turns away are
  // tried too.
  auto challenges = HTTPAuthentication::parseChallenges(value);
  for (const auto& challenge : challenges) (void)challenge.param("realm");

  auto response = challengeReply(proxy, value);
  if (!response) return 0;
  auto auth = HTTPAuthentication::createFromResponse(*response);
  // Having no usable challenge is an ordinary outcome; from here on one was accepted and has to be
  // answerable.
  if (!auth) return 0;
  static const URL url = *URL::parse("http://example.test:8080/a/b?c=d");
  auto header = auth->authorizationValue("GET", url, "user", "pass");
  FUZZ_CHECK(header.has_value());
  // A line break in the value would end the header field early and let the rest of it pass as
  // further fields.
  FUZZ_CHECK(header->find('\n') == std::string::npos && header->find('\r') == std::string::npos);

  // A second reply with the same kind of challenge field may change what auth holds; the calls
  // after it need only survive, as a header is no longer demanded.
  if (auto again = challengeReply(proxy, second)) auth->noteResponse(*again, "user");
  (void)auth->isValid();
  (void)auth->authorizationValue("POST", url, "user", "pass");
  return 0;
}
