#pragma once
// Reads each key's letter the moment the X server sends the key, on a connection and a thread of its own.
// The toolkit reads a key's letter only when the main thread comes to the event, from the keyboard map as it
// stands then; a keyboard tool or input method that binds a spare key to each letter in turn (as xdotool does
// for letters the layout lacks) has bound it to a later letter by then, so a burst typed while the window
// draws would lose letters and repeat others. The window host types the letter read on arrival instead.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace platform::display {

class KeyLetterWatch {
 public:
  // Watches key presses in the X window `window` of the display named `displayName`; null when the display
  // cannot be opened or lacks the extensions it needs.
  static std::unique_ptr<KeyLetterWatch> start(const char* displayName, unsigned long window);
  ~KeyLetterWatch();
  KeyLetterWatch(const KeyLetterWatch&) = delete;
  KeyLetterWatch& operator=(const KeyLetterWatch&) = delete;

  // The keysym read on arrival for the press of `keycode` at X time `time` (each press answers once);
  // nothing when that press was not seen. A press the watch has not read yet is waited for, briefly: the
  // watch reads all the server has sent it (one round trip) and looks again, so a key sent to the window
  // alone (never seen by the watch) costs no more than that.
  std::optional<unsigned long> letterFor(unsigned keycode, unsigned long time);

 private:
  struct Press {
    unsigned keycode;
    unsigned long time;
    unsigned long keysym;
  };
  KeyLetterWatch() = default;
  void watch();
  std::optional<unsigned long> take(unsigned keycode, unsigned long time);

  void* display_ = nullptr;  // the watch's own connection
  void* keymap_ = nullptr;   // XkbDescPtr, read again whenever the map changes
  int xkbEvent_ = 0, inputOpcode_ = 0;
  int commandPipe_[2] = {-1, -1};  // stop, or read all the server sent
  std::mutex mutex_;
  std::condition_variable caughtUp_;
  unsigned long catchUpsAsked_ = 0, catchUpsDone_ = 0;
  std::deque<Press> presses_;  // newest last, a bounded few
  std::thread thread_;
};

}  // namespace platform::display
