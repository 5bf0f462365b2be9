/*
 * A width and height pair, zero by default, compared exactly.
 */
#pragma once

namespace platform::graphics {

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

}  // namespace platform::graphics
