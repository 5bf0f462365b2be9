// SHA-1, HMAC-SHA1 and the line-wrapping Base64 encoder against the published vectors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/api/Base64LineEncoder.h"
#include "Classes/api/HmacSha1.h"
#include "Classes/api/Sha1.h"

namespace veltrin {
namespace {

// Compares digests and encoded text with fixed expected strings, and checks rules that hold for
// any input, such as chunking not mattering. Small helpers turn raw results into strings that a
// failed check can print. The SHA-1 path runs init, update and final in that order on one context,
// while the HMAC and Base64 helpers wrap a single call. Hex is upper case, so expected digests
// must be too: byte 0xA9 splits into 10 and 9 and gives "A9".
std::string hex(const std::uint8_t* bytes, std::size_t length) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    out.push_back(digits[bytes[i] >> 4]);
    out.push_back(digits[bytes[i] & 15]);
  }
  return out;
}

// The pointer borrows the string's storage. A temporary argument is therefore good only until the
// end of the full expression that contains the call.
const std::uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// Feeds the message repeat times into one context, so a million "a" characters need no
// million-byte string. A chunk of 0 passes the message whole; any other value cuts it into pieces
// of that size.
std::string sha1Hex(const std::string& message, std::size_t repeat = 1, std::size_t chunk = 0) {
  Sha1Context context;
  sha1Init(context);
  for (std::size_t r = 0; r < repeat; ++r) {
    if (chunk == 0) {
      sha1Update(context, bytesOf(message), static_cast<std::uint32_t>(message.size()));
    } else {
      for (std::size_t i = 0; i < message.size(); i += chunk) {
        // The last piece may be shorter: 1000 bytes in chunks of 127 make seven full pieces and
        // one of 111.
        std::size_t n = std::min(chunk, message.size() - i);
        sha1Update(context, bytesOf(message) + i, static_cast<std::uint32_t>(n));
      }
    }
  }
  std::uint8_t digest[kSha1DigestLength];
  sha1Final(digest, context);
  return hex(digest, sizeof digest);
}

TEST(Sha1Test, PublishedVectors) {
  struct Case {
    std::string message;
    std::size_t repeat;
    const char* digest;
  } cases[] = {
      {"abc", 1, "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"", 1, "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1, "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
      {"a", 1000000, "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
      {"0123456701234567012345670123456701234567012345670123456701234567", 10,
       "DEA356A2CDDD90C7A7ECEDC5EBB563934F460452"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sha1Hex(c.message, c.repeat), c.digest) << c.message.substr(0, 16) << " x" << c.repeat;
  }
}

TEST(Sha1Test, SplittingTheInputDoesNotChangeTheDigest) {
  std::string message;
  // The cast keeps the low eight bits, and since 7 is odd the bytes run through all 256 values
  // before they repeat.
  for (int i = 0; i < 1000; ++i) message.push_back(static_cast<char>(i * 7));
  std::string whole = sha1Hex(message);
  // SHA-1 works on 64-byte blocks, so 63, 64 and 65 stop just before, on and just after a block
  // edge, while 1 and 3 fill a block in small steps.
  for (std::size_t chunk : {1u, 3u, 63u, 64u, 65u, 127u}) EXPECT_EQ(sha1Hex(message, 1, chunk), whole) << chunk;
}

TEST(Sha1Test, FinalWipesTheContext) {
  Sha1Context context;
  sha1Init(context);
  sha1Update(context, bytesOf(std::string("secret")), 6);
  std::uint8_t digest[kSha1DigestLength];
  sha1Final(digest, context);
  // Looks at the object's raw bytes, so every field of the context has to be zero after final.
  const auto* raw = reinterpret_cast<const std::uint8_t*>(&context);
  EXPECT_EQ(std::vector<std::uint8_t>(raw, raw + sizeof context), std::vector<std::uint8_t>(sizeof context, 0));
}

std::string hmacHex(const std::string& key, const std::string& text) {
  std::uint8_t digest[kSha1DigestLength];
  // The function takes the text before the key, the reverse of this helper's own order.
  hmacSha1(bytesOf(text), text.size(), bytesOf(key), key.size(), digest);
  return hex(digest, sizeof digest);
}

// The 80-byte keys exceed the 64-byte block and take the path that hashes the key first. The
// truncation case still compares the full 20 bytes.
TEST(HmacSha1Test, Rfc2202Vectors) {
  struct Case {
    std::string key;
    std::string text;
    const char* digest;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "B617318655057264E28BC0B6FB378C8EF146BE00"},
      {"Jefe", "what do ya want for nothing?", "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125D7342B9AC11CD91A39AF48AA17B4F63F175D3"},
      {std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"),
       std::string(50, '\xcd'), "4C9007F4026250C6BC8414F9BF50C86C2D7235DA"},
      {std::string(20, '\x0c'), "Test With Truncation", "4C1A03424B55E07FE7F27BE1D58BB9324A9A5A04"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "AA4AE5E15272D00E95705637CE8A3B55ED402112"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "E8E99D0F45237D786D6BBAA7965C7808BBFF1A91"},
  };
  for (const Case& c : cases) EXPECT_EQ(hmacHex(c.key, c.text), c.digest) << c.text;
}

TEST(HmacSha1Test, KeyLongerThanABlockActsAsItsDigest) {
  // One byte over the block size, the shortest key that gets replaced by its digest.
  std::string key(65, 'k');
  std::uint8_t keyDigest[kSha1DigestLength];
  Sha1Context context;
  sha1Init(context);
  sha1Update(context, bytesOf(key), 65);
  sha1Final(keyDigest, context);
  // The digest is passed with an explicit length because it may contain a zero byte, which would
  // end a C string early.
  EXPECT_EQ(hmacHex(key, "message"), hmacHex(std::string(reinterpret_cast<char*>(keyDigest), 20), "message"));
}

// The size goes in as the buffer's capacity and comes back as the length written. After a refusal
// the whole buffer is returned, so a caller can check that its '?' filler is untouched.
std::string encodeLines(const std::string& input, std::size_t outputSize, bool* ok = nullptr) {
  std::string output(outputSize, '?');
  std::size_t size = outputSize;
  bool done = base64EncodeData(bytesOf(input), static_cast<std::uint32_t>(input.size()), output.data(), size);
  if (ok) *ok = done;
  return done ? output.substr(0, size) : output;
}

TEST(Base64LineEncoderTest, Rfc4648Vectors) {
  struct Case {
    const char* input;
    const char* encoded;
  } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
  for (const Case& c : cases) {
    EXPECT_EQ(encodeLines(c.input, 64), c.encoded);
    EXPECT_EQ(base64Unwrapped(bytesOf(c.input), std::string(c.input).size()), c.encoded);
  }
  // Four characters fill a buffer of four, so no room for a terminator is needed.
  EXPECT_EQ(encodeLines("\xff\xff", 4), "//8=");
}

// Three bytes become four characters and a full line has 72, so 54 bytes give 72 + 2 = 74. With 55
// bytes there are 19 groups, 76 + 2 = 78; 20 bytes give 28 and no break.
TEST(Base64LineEncoderTest, SizesCountTwoBytesPerFullLine) {
  EXPECT_EQ(base64EncodedSize(0), 0u);
  EXPECT_EQ(base64EncodedSize(20), 28u);
  EXPECT_EQ(base64EncodedSize(54), 74u);
  EXPECT_EQ(base64EncodedSize(55), 78u);
  EXPECT_EQ(base64EncodedSize(108), 148u);
}

TEST(Base64LineEncoderTest, BreaksLinesAfter72CharactersIncludingTheLast) {
  std::string input(54, 'x');
  bool ok = true;
  // One byte less than the 74 this input needs.
  std::string refused = encodeLines(input, 73, &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(refused, std::string(73, '?'));  // nothing written

  std::string exact = encodeLines(input, 74, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(exact.size(), 74u);
  EXPECT_EQ(exact.substr(72), "\r\n");
  EXPECT_EQ(exact.find('\r'), 72u);

  // 60 bytes encode to 80 characters: a full line of 72, its break, then 8 more with no break
  // after them, 82 in all.
  std::string twoLines = encodeLines(std::string(60, 'y'), 200, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(twoLines.size(), 82u);
  EXPECT_EQ(twoLines.substr(72, 2), "\r\n");
  EXPECT_EQ(twoLines.substr(74), "eXl5eXl5");
}

}  // namespace
}  // namespace veltrin
