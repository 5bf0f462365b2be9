#pragma once
// What the two link-shortening clients report to the composer: the short link with the long one it
// replaces, or a failure with the client's error text.
#include <string>

namespace veltrin {

class TinyURL;
class BitLy;

class LinkShortenerDelegate {
 public:
  virtual ~LinkShortenerDelegate() = default;
  virtual void encodeTinyURLDidSucceed(const std::string& shortLink, const std::string& longLink) = 0;
  virtual void tinyURLDidFail(TinyURL& client, const std::string& error) = 0;
  virtual void encodeBitLyDidSucceed(const std::string& shortLink, const std::string& longLink) = 0;
  virtual void BitLyDidFail(BitLy& client, const std::string& error) = 0;
};

}  // namespace veltrin
