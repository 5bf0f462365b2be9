#include "DisplayHandOver.h"

namespace veltrin {

std::optional<int> handOverToDisplay(platform::ui::Application&, const DisplayOptions&) {
  // No display host is built into the program yet.
  return std::nullopt;
}

}  // namespace veltrin
