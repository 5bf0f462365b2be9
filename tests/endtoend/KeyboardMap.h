#pragma once
// Letters on keys of the test's private X server, as a keyboard layout holds them. A typing tool types a
// letter its layout lacks by binding a spare key to it just before the press, so a burst of such letters
// changes the map while the window still reads earlier presses with it; the letters a script types are put
// on keys of their own first, and the tool then binds nothing while it types.
#include <string>

namespace veltrin::endtoend {

class WindowDriver;

// Gives each letter of `text` that no key holds a spare key of its own, then waits until the window's
// toolkit reads the new map. False, with `why`, when it cannot.
bool putLettersOnKeys(WindowDriver& hands, const std::string& text, std::string* why);

}  // namespace veltrin::endtoend
