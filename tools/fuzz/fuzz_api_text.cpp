// The service client's text helpers over arbitrary bytes: token text, HTML escapes, URL decoding and
// the Base64 decoders, each against its encoder where one exists.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "Classes/api/Base64LineEncoder.h"
#include "Classes/api/OAToken.h"
#include "Classes/api/OAURLEncoding.h"
#include "Classes/api/StringUtils.h"
#include "Classes/api/ZTTwitterBase64.h"
#include "FuzzCheck.h"
#include "platform/foundation/Text.h"

using namespace veltrin;

// Splits the input into a line length of 0 to 100 and a text s, then puts s through one group of
// helpers after another. Encoders are checked by decoding their output back to the input; decoders
// fed the raw text are checked for size or UTF-8, or only have to survive.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  unsigned lineLength = input.ConsumeIntegralInRange<unsigned>(0, 100);
  std::string s = input.ConsumeRemainingBytesAsString();
  std::string_view untilZero(s.c_str());

  OAToken token = OAToken::fromHTTPResponseBody(s);
  // Decoding only shortens, except that each byte of broken UTF-8 becomes U+FFFD (three bytes).
  FUZZ_CHECK(token.key().size() <= 3 * s.size() && token.secret().size() <= 3 * s.size());
  FUZZ_CHECK(platform::foundation::text::isValidUtf8(token.key()) &&
             platform::foundation::text::isValidUtf8(token.secret()));

  // Text that already holds an entity must come back unchanged as well, so one unescape may undo
  // only one escape.
  FUZZ_CHECK(unescapeHTML(escapeHTML(s)) == s);
  (void)unescapeHTML(s);

  if (auto decoded = URLDecodedString(s)) FUZZ_CHECK(decoded->size() <= s.size());
  auto back = URLDecodedString(encodeAsURIComponent(s));
  // encodeAsURIComponent is held only to the part before the first zero byte: for the bytes a, 0,
  // b the result is a. URLEncodedString below is held to the whole text, but only where its output
  // decodes.
  if (platform::foundation::text::isValidUtf8(untilZero)) FUZZ_CHECK(back && *back == untilZero);
  back = URLDecodedString(URLEncodedString(s));
  if (back) FUZZ_CHECK(*back == s);
  (void)removeQuotes(s);
  (void)URLStringWithoutQuery(s);

  platform::foundation::Data bytes(s.begin(), s.end());
  FUZZ_CHECK(dataWithBase64EncodedString(base64EncodingWithLineLength(bytes, lineLength)) == bytes);
  FUZZ_CHECK(dataWithBase64EncodedString(base64Unwrapped(bytes.data(), bytes.size())) == bytes);
  (void)dataWithBase64EncodedString(s);
  (void)base64encode(s);

  std::size_t needed = base64EncodedSize(static_cast<std::uint32_t>(bytes.size()));
  std::string out(needed, '\0');
  // Goes in as the room available and comes back as the length written.
  std::size_t outSize = out.size();
  FUZZ_CHECK(base64EncodeData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), out.data(), outSize));
  FUZZ_CHECK(outSize <= needed);
  out.resize(outSize);
  FUZZ_CHECK(dataWithBase64EncodedString(out) == bytes);
  // One byte less than the announced size must be refused. With a size of 0 the subtraction would
  // wrap round to the largest size_t.
  if (needed > 0) {
    std::size_t tooSmall = needed - 1;
    FUZZ_CHECK(!base64EncodeData(bytes.data(), static_cast<std::uint32_t>(bytes.size()), out.data(), tooSmall));
  }
  return 0;
}
