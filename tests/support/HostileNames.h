#pragma once
// Display names a careless or hostile person can give themselves: right-to-left scripts, an override left
// open, directions mixed and nested, and names longer than any place that shows one. The stand-in service
// gives them to its users in turn (--display-name) where a test asks it to.
#include <string>
#include <string_view>
#include <vector>

namespace veltrin::testing {

struct HostileName {
  const char* what;
  std::string name;
};

class HostileNames {
 public:
  static const std::vector<HostileName>& all();
  // The service's arguments that give its users these names.
  static std::vector<std::string> serviceArguments();
  // The name of the list that `text` holds, if any (the first found).
  static const HostileName* foundIn(std::string_view text);
};

}  // namespace veltrin::testing
