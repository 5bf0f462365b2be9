#pragma once
// The notice panel's word as the X screen shows it, read from the root window's picture alone:
// nothing runs on the program's loop for a look, so a look makes the program draw nothing, and a panel it
// put up without a frame of its own is never read. The words told apart are drawn beforehand as the
// program's own panel draws them; a word is read where the screen shows the bright core of its letters and
// nothing bright beside them in the label's box.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veltrin::endtoend {

class WindowDriver;

class NoticeOnScreen {
 public:
  // Main thread, before the window runs (or in a process of its own): the words the panel may show.
  explicit NoticeOnScreen(const std::vector<std::string>& words);
  ~NoticeOnScreen();
  NoticeOnScreen(const NoticeOnScreen&) = delete;
  NoticeOnScreen& operator=(const NoticeOnScreen&) = delete;

  // In a child that runs the window itself: each look of `read` comes once the program says a panel is up,
  // and holds the program's loop (the notice's time with it) while it reads the screen, from one of GLib's
  // sources: nothing runs on the loop and no frame is drawn meanwhile, so the screen shows what the program
  // drew before.
  void holdLooksIn(WindowDriver& hands);

  // Any thread: the word the screen shows now, empty when none; `error` when the screen cannot be read.
  std::string wordShown(std::string* error = nullptr) const;
  // Looks until the screen shows one of the words, or `over` holds, or `seconds` pass: the word, or "none".
  // `over` is asked between looks, on the caller's thread.
  std::string read(const std::function<bool()>& over, double seconds = 120);
  // After a word was read: whether the screen stops showing it within `seconds`.
  bool gone(double seconds = 60);

 private:
  // A word as the panel draws it at one of the places it can fall on the pixels.
  struct Word {
    std::string text;
    int width = 0, height = 0;       // the label's box, in pixels
    std::vector<int> ink;            // the bright cores of the letters, as y * width + x in the box
    std::vector<bool> inkOrBeside;   // the box's pixels on or next to an ink pixel
  };
  struct Screen {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0xRRGGBB row by row
  };
  // The whole screen as it shows now; empty with `error` when it cannot be read.
  Screen capture(std::string* error) const;

  std::vector<Word> words_;
  // The looks' own connection to the X server (opened by the first look, on the thread that looks).
  mutable void* display_ = nullptr;
  std::string read_;
  WindowDriver* holding_ = nullptr;
};

}  // namespace veltrin::endtoend
