#pragma once
// An HTML mail body as the text a mail program shows: a mailto: address carries its body as plain text, so
// the desktop's mail program is handed the words a reader of the HTML sees. A line break, a paragraph, a
// block and a table row each start a line (at most one blank line between), the cells of a row are set
// apart by a space, a link's address follows its words in angle brackets unless they show it already, and
// nothing of the head, styles, scripts or pictures comes along. What the page reads in its own direction
// (bdi, dir) stays isolated, so a name or a text that leaves a direction open ends with it.
#include <string>
#include <string_view>

namespace platform::display {

class MailBodyText {
 public:
  static std::string fromHTML(std::string_view html);
};

}  // namespace platform::display
