#pragma once
// The X screen as `xwd -root` captures it: the picture a person is shown of the screen, put together from
// the windows on it, which is what a test of a native window (a chooser, a page) reads. (The root window's
// own pixels, read directly, may show a window that this picture does not.)
#include <cstdint>
#include <string>
#include <vector>

namespace veltrin::testing {

// A rectangle of the screen as 0xRRGGBB row by row; empty, with `error` set, when xwd is missing, fails,
// or the rectangle is not wholly on the screen.
std::vector<std::uint32_t> xwdScreen(int x, int y, int width, int height, std::string* error);

}  // namespace veltrin::testing
