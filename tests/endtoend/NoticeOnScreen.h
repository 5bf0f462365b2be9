#pragma once
// The notice panel's word as the X screen shows it, read from the root window's picture alone:
// nothing runs on the program's loop for a look, so a look makes the program draw nothing, and a panel it
// put up without a frame of its own is never read. The words told apart are drawn beforehand as the
// program's own panel draws them; a word is read where the screen shows the bright core of its letters and
// nothing bright beside them in the label's box. Only the program's window is read: its place on the root is
// the X server's, and the panel lies inside it.
#include <cstddef>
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
  // The screen's pictures are taken on a thread of their own every few milliseconds and read on the
  // caller's, so that reading a picture never delays the next: a notice up for a second is pictured
  // however long a loaded machine takes to read each picture. `over` is asked on the caller's thread, and
  // the pictures taken before it held are all read.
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
    std::size_t inkOrBesideCount = 0;
  };
  // The part of the screen the program's window covers, as the root window shows it: which pixels are as
  // bright as the word's letters, row by row.
  struct Picture {
    int width = 0, height = 0;
    std::vector<bool> lit;
    bool operator==(const Picture&) const = default;
  };
  // The screen as it shows now where the program's window lies (the panel lies inside it); empty while no
  // window shows, and with `error` when the screen cannot be read.
  Picture capture(std::string* error) const;
  // The word a picture shows, empty when none.
  std::string wordIn(const Picture& picture) const;

  std::vector<Word> words_;
  // The looks' own connection to the X server (opened by the first look, on the thread that looks).
  mutable void* display_ = nullptr;
  std::string read_;
  WindowDriver* holding_ = nullptr;
};

}  // namespace veltrin::endtoend
