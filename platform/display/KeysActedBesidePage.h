#pragma once
// The keys the window acted on while a page held the keyboard (Esc, Ctrl+R), each by its press's time and
// key code. The page's engine hands on a key its document did not use as a copy of the press, perhaps after
// later presses, and may pass the window more than once: a copy of any of them is no new press. Each is
// remembered a while, longer than its copy takes to come back (a page that used the key hands nothing back).
#include <algorithm>
#include <cstdint>
#include <deque>

namespace platform::display {

class KeysActedBesidePage {
 public:
  // Far longer than an engine under the heaviest load takes to hand a key back: a copy is told by its exact
  // press, so remembering long mistakes no new press for one.
  static constexpr double kRemembered = 60;

  // The window acted on the press of `keycode` stamped `time` (the X server's milliseconds) at `now` (seconds).
  void acted(std::uint32_t time, unsigned keycode, double now) {
    forgetOld(now);
    acted_.push_back({time, keycode, now});
  }
  // Whether the press of `keycode` stamped `time` is a copy of one acted on.
  bool isCopy(std::uint32_t time, unsigned keycode, double now) {
    forgetOld(now);
    return std::any_of(acted_.begin(), acted_.end(), [&](const Acted& key) { return key.time == time && key.keycode == keycode; });
  }

 private:
  struct Acted {
    std::uint32_t time;
    unsigned keycode;
    double at;
  };
  void forgetOld(double now) {
    while (!acted_.empty() && now - acted_.front().at > kRemembered) acted_.pop_front();
  }

  std::deque<Acted> acted_;  // oldest first
};

}  // namespace platform::display
