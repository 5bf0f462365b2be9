/*
 * Computes SHA-1 digests over a message that may arrive in pieces. sha1Init sets the starting
 * state, sha1Update gathers bytes in the context's 64-byte buffer and passes full blocks to
 * sha1Transform, and sha1Final pads the message, writes the digest and clears the context. The
 * calls must come in that order, and a context needs sha1Init again after sha1Final, since the
 * wiped state is not a SHA-1 starting value.
 */
#include "Sha1.h"

#include <cstring>

namespace veltrin {
namespace {

// bits must be 1 to 31: with 0 the right shift would be by 32, which is undefined.
inline std::uint32_t rotateLeft(std::uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

inline std::uint32_t loadBigEndian(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]);
}

// Wipes memory in a way the optimiser keeps.
void secureZero(void* p, std::size_t n) {
  // Volatile writes have to be carried out even though nothing reads the memory again; a plain
  // memset could be dropped as a dead store.
  volatile std::uint8_t* bytes = static_cast<volatile std::uint8_t*>(p);
  while (n--) *bytes++ = 0;
}

}  // namespace

// The message schedule lives in a 16-word ring; each step is written out so the compiler keeps
// everything in registers.
#define SHA1_W(i) (w[(i) & 15] = rotateLeft(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15], 1))
#define SHA1_F1(b, c, d) (((b) & ((c) ^ (d))) ^ (d))
#define SHA1_F2(b, c, d) ((b) ^ (c) ^ (d))
#define SHA1_F3(b, c, d) ((((b) | (c)) & (d)) | ((b) & (c)))
#define SHA1_R0(v, x, y, z, u, i) \
  u += SHA1_F1(x, y, z) + w[i] + 0x5A827999u + rotateLeft(v, 5); x = rotateLeft(x, 30);
// From round 16 on, a ring slot is overwritten: SHA1_W(16) mixes w[13], w[8], w[2] and w[0] into
// w[0]. It must therefore be evaluated once per round, in ascending order.
#define SHA1_R1(v, x, y, z, u, i) \
  u += SHA1_F1(x, y, z) + SHA1_W(i) + 0x5A827999u + rotateLeft(v, 5); x = rotateLeft(x, 30);
#define SHA1_R2(v, x, y, z, u, i) \
  u += SHA1_F2(x, y, z) + SHA1_W(i) + 0x6ED9EBA1u + rotateLeft(v, 5); x = rotateLeft(x, 30);
#define SHA1_R3(v, x, y, z, u, i) \
  u += SHA1_F3(x, y, z) + SHA1_W(i) + 0x8F1BBCDCu + rotateLeft(v, 5); x = rotateLeft(x, 30);
#define SHA1_R4(v, x, y, z, u, i) \
  u += SHA1_F2(x, y, z) + SHA1_W(i) + 0xCA62C1D6u + rotateLeft(v, 5); x = rotateLeft(x, 30);

void sha1Transform(std::uint32_t state[5], const std::uint8_t block[64]) {
  std::uint32_t w[16];
  for (int i = 0; i < 16; ++i) w[i] = loadBigEndian(block + 4 * i);
  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];

  // Instead of moving five values, each round turns the argument list one place, so the register
  // just updated as u is the next round's v. Eighty rounds are sixteen full turns, which brings a
  // to e back in line with state[0] to state[4].
  SHA1_R0(a, b, c, d, e, 0) SHA1_R0(e, a, b, c, d, 1) SHA1_R0(d, e, a, b, c, 2) SHA1_R0(c, d, e, a, b, 3)
  SHA1_R0(b, c, d, e, a, 4) SHA1_R0(a, b, c, d, e, 5) SHA1_R0(e, a, b, c, d, 6) SHA1_R0(d, e, a, b, c, 7)
  SHA1_R0(c, d, e, a, b, 8) SHA1_R0(b, c, d, e, a, 9) SHA1_R0(a, b, c, d, e, 10) SHA1_R0(e, a, b, c, d, 11)
  SHA1_R0(d, e, a, b, c, 12) SHA1_R0(c, d, e, a, b, 13) SHA1_R0(b, c, d, e, a, 14) SHA1_R0(a, b, c, d, e, 15)
  SHA1_R1(e, a, b, c, d, 16) SHA1_R1(d, e, a, b, c, 17) SHA1_R1(c, d, e, a, b, 18) SHA1_R1(b, c, d, e, a, 19)

  SHA1_R2(a, b, c, d, e, 20) SHA1_R2(e, a, b, c, d, 21) SHA1_R2(d, e, a, b, c, 22) SHA1_R2(c, d, e, a, b, 23)
  SHA1_R2(b, c, d, e, a, 24) SHA1_R2(a, b, c, d, e, 25) SHA1_R2(e, a, b, c, d, 26) SHA1_R2(d, e, a, b, c, 27)
  SHA1_R2(c, d, e, a, b, 28) SHA1_R2(b, c, d, e, a, 29) SHA1_R2(a, b, c, d, e, 30) SHA1_R2(e, a, b, c, d, 31)
  SHA1_R2(d, e, a, b, c, 32) SHA1_R2(c, d, e, a, b, 33) SHA1_R2(b, c, d, e, a, 34) SHA1_R2(a, b, c, d, e, 35)
  SHA1_R2(e, a, b, c, d, 36) SHA1_R2(d, e, a, b, c, 37) SHA1_R2(c, d, e, a, b, 38) SHA1_R2(b, c, d, e, a, 39)

  SHA1_R3(a, b, c, d, e, 40) SHA1_R3(e, a, b, c, d, 41) SHA1_R3(d, e, a, b, c, 42) SHA1_R3(c, d, e, a, b, 43)
  SHA1_R3(b, c, d, e, a, 44) SHA1_R3(a, b, c, d, e, 45) SHA1_R3(e, a, b, c, d, 46) SHA1_R3(d, e, a, b, c, 47)
  SHA1_R3(c, d, e, a, b, 48) SHA1_R3(b, c, d, e, a, 49) SHA1_R3(a, b, c, d, e, 50) SHA1_R3(e, a, b, c, d, 51)
  SHA1_R3(d, e, a, b, c, 52) SHA1_R3(c, d, e, a, b, 53) SHA1_R3(b, c, d, e, a, 54) SHA1_R3(a, b, c, d, e, 55)
  SHA1_R3(e, a, b, c, d, 56) SHA1_R3(d, e, a, b, c, 57) SHA1_R3(c, d, e, a, b, 58) SHA1_R3(b, c, d, e, a, 59)

  SHA1_R4(a, b, c, d, e, 60) SHA1_R4(e, a, b, c, d, 61) SHA1_R4(d, e, a, b, c, 62) SHA1_R4(c, d, e, a, b, 63)
  SHA1_R4(b, c, d, e, a, 64) SHA1_R4(a, b, c, d, e, 65) SHA1_R4(e, a, b, c, d, 66) SHA1_R4(d, e, a, b, c, 67)
  SHA1_R4(c, d, e, a, b, 68) SHA1_R4(b, c, d, e, a, 69) SHA1_R4(a, b, c, d, e, 70) SHA1_R4(e, a, b, c, d, 71)
  SHA1_R4(d, e, a, b, c, 72) SHA1_R4(c, d, e, a, b, 73) SHA1_R4(b, c, d, e, a, 74) SHA1_R4(a, b, c, d, e, 75)
  SHA1_R4(e, a, b, c, d, 76) SHA1_R4(d, e, a, b, c, 77) SHA1_R4(c, d, e, a, b, 78) SHA1_R4(b, c, d, e, a, 79)

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  secureZero(w, sizeof w);
}

#undef SHA1_W
#undef SHA1_F1
#undef SHA1_F2
#undef SHA1_F3
#undef SHA1_R0
#undef SHA1_R1
#undef SHA1_R2
#undef SHA1_R3
#undef SHA1_R4

void sha1Init(Sha1Context& context) {
  context.state[0] = 0x67452301u;
  context.state[1] = 0xEFCDAB89u;
  context.state[2] = 0x98BADCFEu;
  context.state[3] = 0x10325476u;
  context.state[4] = 0xC3D2E1F0u;
  context.count[0] = context.count[1] = 0;
}

void sha1Update(Sha1Context& context, const std::uint8_t* data, std::uint32_t length) {
  std::uint32_t position = (context.count[0] >> 3) & 63;
  std::uint32_t previousLow = context.count[0];
  context.count[0] += length << 3;
  // A sum smaller than before means the low word wrapped, so one is carried. The next line adds
  // the three top bits that length << 3 pushed out.
  if (context.count[0] < previousLow) ++context.count[1];
  context.count[1] += length >> 29;

  std::uint32_t consumed = 0;
  if (position + length > 63) {
    consumed = 64 - position;
    std::memcpy(context.buffer + position, data, consumed);
    sha1Transform(context.state, context.buffer);
    // With 3 bytes buffered and 130 arriving, 61 complete the buffer, one block is hashed straight
    // from data, and the last 5 are kept for the next call.
    for (; consumed + 63 < length; consumed += 64) sha1Transform(context.state, data + consumed);
    position = 0;
  }
  if (length > consumed) std::memcpy(context.buffer + position, data + consumed, length - consumed);
}

void sha1Final(std::uint8_t digest[kSha1DigestLength], Sha1Context& context) {
  std::uint8_t countBytes[8];
  // The count is saved before padding because the sha1Update calls below advance it. The high word
  // goes first, big-endian: 24 bits become seven zero bytes and 0x18.
  for (int i = 0; i < 8; ++i) {
    std::uint32_t word = context.count[i < 4 ? 1 : 0];
    countBytes[i] = static_cast<std::uint8_t>(word >> ((3 - (i & 3)) * 8));
  }
  // 0x80, then zeros until the bit count is 448 modulo 512, then the count.
  static const std::uint8_t padding[64] = {0x80};
  std::uint32_t position = (context.count[0] >> 3) & 63;
  // At position 3, 53 padding bytes reach 56 and the count fills the block; at position 60 there
  // is no room, so 60 bytes run on to 56 in the next block.
  sha1Update(context, padding, position < 56 ? 56 - position : 120 - position);
  sha1Update(context, countBytes, 8);
  for (unsigned i = 0; i < kSha1DigestLength; ++i) {
    digest[i] = static_cast<std::uint8_t>(context.state[i >> 2] >> ((3 - (i & 3)) * 8));
  }
  secureZero(&context, sizeof context);
  secureZero(countBytes, sizeof countBytes);
}

}  // namespace veltrin
