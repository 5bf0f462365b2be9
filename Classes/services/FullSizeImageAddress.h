#pragma once
// The address of the full-size image behind a photo page or an avatar. A photo host is recognised by
// its public host name or by its configured address on the stand-in service; each test is a
// case-sensitive "contains", tried in the order TwitPic, yfrog, ImgLy, TweetPhoto.
#include <string>

namespace veltrin {

class FullSizeImageAddress {
 public:
  struct Rewrite {
    std::string download;  // the address to download
    bool isAvatar = false;  // no photo host matched: the address less "_bigger", which also replaces the page address
  };
  static Rewrite forAddress(const std::string& address);
};

}  // namespace veltrin
