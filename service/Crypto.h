#pragma once
// The few cryptographic helpers the service needs, over OpenSSL.
#include <string>

namespace veltrin::service {

class Crypto {
 public:
  // Base64 (standard alphabet, padded, no line breaks) of the HMAC-SHA1 of text keyed with key.
  static std::string hmacSha1Base64(const std::string& key, const std::string& text);
  static std::string base64(const std::string& bytes);
  // Decodes standard Base64; false on malformed input.
  static bool base64Decode(const std::string& text, std::string* bytes);
  // Random letters and digits from the system's secure generator.
  static std::string randomToken(size_t length);
  // Salted PBKDF2-SHA256 of a password, as hexadecimal.
  static std::string passwordHash(const std::string& password, const std::string& salt);
  static bool constantTimeEquals(const std::string& a, const std::string& b);
  static std::string sha1Hex(const std::string& text);
};

}  // namespace veltrin::service
