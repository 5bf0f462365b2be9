#pragma once
// The notice panel's word as the real window shows it. Where the panel's label lies, the X window is
// compared with the program's own rendering of that moment, with the label and without it: the word is read
// once most of its ink shows there. No look asks the window for a frame: while a look holds the program's
// loop (and the notice's time with it) only the frames the program asked for itself are drawn, so a panel
// it put up and never repainted is never read.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/GraphicsTypes.h"

namespace platform::ui {
class View;
}

namespace veltrin::endtoend {

class WindowDriver;

class NoticeOnScreen {
 public:
  explicit NoticeOnScreen(WindowDriver& hands) : hands_(hands) {}

  // From the script's thread: looks until the window shows a notice's word, or `over` (asked on the main
  // thread) holds, or `seconds` pass; the word, or "none".
  std::string read(const std::function<bool()>& over, double seconds = 120);
  // From the script's thread, after a word was read: whether the window stops showing it within `seconds`
  // (the notice's time over, and a frame of the program's own without it).
  bool gone(double seconds = 60);

  // The share of the word's ink the window must show.
  static constexpr double kReadShare = 0.8;

 private:
  // Main thread: the word the window shows now, or empty.
  std::string look();
  // Main thread: whether the X window shows the word's ink read last, holding the program's loop for at
  // most `seconds` while the frames the program asked for are drawn.
  bool showsInk(double seconds);

  WindowDriver& hands_;
  // The panel up at the last look: one seen in an earlier turn of the program's loop has had its frame asked
  // for by the program by now.
  std::weak_ptr<platform::ui::View> seen_;
  // Where the word lies on the screen and its ink there: each pixel with its colour drawn with the word and
  // without it.
  struct Ink {
    platform::ui::Point at;
    platform::graphics::Image::RGBA with, without;
  };
  platform::ui::Rect place_;
  std::vector<Ink> ink_;
};

}  // namespace veltrin::endtoend
