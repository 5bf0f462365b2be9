#pragma once
// Stretches of a plain text that read as isolated runs (each between FSI and PDI: whole, in its own
// direction, passed over when its paragraph finds its direction), and the finder that an owner of a text
// view or field hands it to pick them out of whatever the text holds at the time.
#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::graphics {

// Byte ranges (begin, end) of the text, in text order and not overlapping.
using IsolatedStretches = std::vector<std::pair<std::size_t, std::size_t>>;
using IsolateFinder = std::function<IsolatedStretches(std::string_view)>;

}  // namespace platform::graphics
