#pragma once
// What the composer asks of a status it replies to, quotes or answers by direct message: the author's
// screen name, the text and the id. Made from any of the program's status objects.
#include <cstdint>
#include <string>

namespace veltrin {

struct ComposeStatus {
  std::string screenname;
  std::string tweetText;
  std::uint64_t ID = 0;

  // From MyStatus, MyStatusMini, SearchItem or SearchItemMini.
  template <typename Status>
  static ComposeStatus from(const Status& status) {
    return {status.screenname().text(), status.tweetText().text(), status.ID()};
  }
};

}  // namespace veltrin
