#pragma once
// A person's click on a tab of the program's tab bar in the real window. The program takes two selections
// of its home, mentions or messages tab that come within its double-tap window as a double tap and opens a
// mark-all sheet; a person pauses between tabs, so each click waits until the program's count of the last
// selection has fallen back.
namespace veltrin::endtoend {

class ScenarioChild;
class WindowDriver;

// Clicks the tab at `index` until it is the selected one; false when it never is.
bool selectTabByHand(ScenarioChild& child, WindowDriver& hands, int index);

}  // namespace veltrin::endtoend
