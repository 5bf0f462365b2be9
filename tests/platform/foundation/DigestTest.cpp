/*
 * Compares SHA-1 digests with known answers, both as lower-case hex text and as raw bytes.
 */
#include "platform/foundation/Digest.h"

#include <gtest/gtest.h>

using platform::foundation::Digest;

TEST(Digest, Sha1KnownAnswers) {
  struct Case {
    std::string input;
    const char* hex;
  } cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
      {std::string("\0\xFF", 2), "aa3e5dcdd77b153f2e59bd0d8794fde33cb4e486"},
  };
  // A failure prints the input's length, since one input is a million characters long.
  for (const Case& c : cases) EXPECT_EQ(Digest::sha1Hex(c.input), c.hex) << c.input.size();
  // The first and last of the 20 bytes match the ends of the hex text for the same input, a9 and
  // 9d, which ties the two forms to one byte order.
  Digest::SHA1Bytes bytes = Digest::sha1("abc");
  EXPECT_EQ(bytes[0], 0xA9);
  EXPECT_EQ(bytes[19], 0x9D);
}
