// The response parser over arbitrary bytes fed in arbitrary pieces, with the HEAD and CONNECT modes and
// small limits: it ends in exactly one of complete or failed, and never takes more than it was given.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "FuzzCheck.h"
#include "platform/net/HTTPResponseParser.h"

using platform::net::HTTPResponseParser;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  std::uint8_t flags = input.ConsumeIntegral<std::uint8_t>();
  std::size_t maxHeader = (flags & 1) ? 256 : HTTPResponseParser::kDefaultMaxHeaderBytes;
  std::uint64_t maxBody = (flags & 2) ? 512 : UINT64_MAX;
  HTTPResponseParser parser(maxHeader, maxBody);
  parser.setHeadRequest(flags & 4);
  parser.setConnectRequest(flags & 8);
  bool abortInBody = flags & 16;

  int heads = 0, completions = 0;
  std::uint64_t bodySeen = 0;
  parser.setCallbacks({
      [&](const HTTPResponseParser::Head& head) {
        ++heads;
        (void)head.statusLine();
      },
      [&](const std::uint8_t*, std::size_t n) {
        bodySeen += n;
        if (abortInBody) parser.abort();
      },
      [&] { ++completions; },
  });

  std::uint64_t taken = 0;
  while (input.remaining_bytes() > 0) {
    std::size_t piece = input.ConsumeIntegralInRange<std::size_t>(1, 64);
    std::vector<std::uint8_t> bytes = input.ConsumeBytes<std::uint8_t>(piece);
    std::size_t used = parser.feed(bytes.data(), bytes.size());
    FUZZ_CHECK(used <= bytes.size());
    taken += used;
    if (used < bytes.size()) break;
  }
  if (!parser.isComplete() && !parser.failed()) parser.finish();
  FUZZ_CHECK(heads <= 1 && completions <= 1);
  FUZZ_CHECK(!(parser.isComplete() && parser.failed()));
  // A body over the limit counts the refused piece too.
  if (parser.failure() != HTTPResponseParser::Failure::BodyTooLarge) FUZZ_CHECK(bodySeen == parser.bodyBytes());
  if (parser.failed()) FUZZ_CHECK(!parser.failureText().empty());
  if (parser.isComplete()) FUZZ_CHECK(completions == 1);
  if (maxBody != UINT64_MAX && !abortInBody) FUZZ_CHECK(bodySeen <= maxBody);
  FUZZ_CHECK(taken <= size);
  (void)parser.shouldKeepAlive();
  return 0;
}
