/*
 * Wraps OpenSSL calls so that callers pass and get std::string, used as a plain byte buffer that
 * may hold zero bytes. Digests are made in raw form first and then turned into text: the HMAC by
 * base64, the SHA-1 and the password hash by the local hex helper. Nothing is kept between calls.
 */
#include "Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <vector>

namespace veltrin::service {
namespace {

std::string hex(const unsigned char* bytes, size_t length) {
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 15]);
  }
  return out;
}

}  // namespace

std::string Crypto::hmacSha1Base64(const std::string& key, const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(text.data()),
       text.size(), digest, &length);
  return base64(std::string(reinterpret_cast<char*>(digest), length));
}

std::string Crypto::base64(const std::string& bytes) {
  // Four characters for each started group of three bytes, plus one for the zero byte
  // EVP_EncodeBlock appends: 4 bytes need 4 * 2 + 1 = 9.
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  return std::string(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n));
}

bool Crypto::base64Decode(const std::string& text, std::string* bytes) {
  if (text.size() % 4 != 0) return false;
  std::vector<unsigned char> out(text.size() / 4 * 3 + 1);
  int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return false;
  // EVP_DecodeBlock counts padding as decoded zero bytes: "TQ==" gives n = 3, and taking off two
  // leaves the single byte "M".
  size_t padding = 0;
  if (!text.empty() && text.back() == '=') ++padding;
  if (text.size() > 1 && text[text.size() - 2] == '=') ++padding;
  bytes->assign(reinterpret_cast<char*>(out.data()), static_cast<size_t>(n) - padding);
  return true;
}

std::string Crypto::randomToken(size_t length) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  // Drawing twice the length makes one round nearly always enough, though 8 of the 256 byte values
  // are dropped.
  std::vector<unsigned char> bytes(length * 2);
  while (out.size() < length) {
    RAND_bytes(bytes.data(), static_cast<int>(bytes.size()));
    for (unsigned char b : bytes) {
      if (b < 248 && out.size() < length) out.push_back(kAlphabet[b % 62]);  // 248 = 4*62: no bias
    }
  }
  return out;
}

std::string Crypto::passwordHash(const std::string& password, const std::string& salt) {
  unsigned char out[32];
  // The 2000 rounds and the 32-byte output shape the result, so changing either stops earlier
  // hashes from matching.
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), 2000,
                    EVP_sha256(), sizeof out, out);
  return hex(out, sizeof out);
}

bool Crypto::constantTimeEquals(const std::string& a, const std::string& b) {
  // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Crypto::sha1Hex(const std::string& text) {
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  return hex(digest, sizeof digest);
}

}  // namespace veltrin::service
