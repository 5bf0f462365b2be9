#pragma once
// The hostile statuses put into each kind of status row a screen shows (a row's laid-out text, a narrow row's
// painted text, a label that holds a status's or a message's text, as a bubble's) and read back from the drawn table,
// as Home's rows are read: the row's text alone (the table drawn with it and with an empty text), held
// against the same row drawing the status's faultless twin. The rows' own statuses come back after.
#include <set>
#include <string>
#include <vector>

namespace platform::ui {
class Window;
}

namespace veltrin::gallery {

class HostileRows {
 public:
  struct Finding {
    std::string rowKind;  // the row's class and the view that draws its text
    std::string status;   // the hostile status's name
    std::string detail;
  };
  struct Reading {
    std::vector<std::string> rowKinds;  // "<screen class> <row kind>" of each row read
    std::vector<Finding> findings;
  };

  // One row wholly in view of each kind in each screen's tables in the windows, with every hostile status;
  // what `read` names (as rowKinds) is passed over and the rows read now are added to it, so a screen shown
  // under the next ones is read once.
  static Reading read(const std::vector<platform::ui::Window*>& windows, std::set<std::string>& read);
};

}  // namespace veltrin::gallery
