#pragma once
// The HTML of one direct message: its page on the detail and conversation screens, and its block in a
// mailed conversation; and the mail bodies around such blocks. The text's links, @names and #tags are found in one pass and each wrapped once;
// every service text is escaped for where it lands.
#include <string>

#include "platform/foundation/Value.h"

namespace veltrin {

class MessagePage {
 public:
  // `text` with its entities already decoded.
  static std::string page(const std::string& text, const std::string& createdAt, bool lightTheme);
  // One message's block of a conversation mail; its links in the colour of the look.
  static std::string mailBlock(const platform::foundation::Value& message, bool lightTheme);
  // The mail body around the blocks, signed with the product's link.
  static std::string mailDocument(const std::string& blocks);
  // The body of a mailed photo: a line break, then a paragraph with the product's link.
  static std::string photoMailDocument();
  // The footer's link to the product's web site.
  static std::string productLink();

  // A user's page on the service's web site, over https.
  static std::string userPage(const std::string& screenName);
};

}  // namespace veltrin
