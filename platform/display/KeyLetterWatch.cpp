/*
 * A thread with its own X connection takes in key presses for one window, translates each through
 * its own copy of the keyboard map, and queues the result under a mutex. The caller asks by key
 * code and time, and a found press leaves the queue. When the press is not there yet, a byte on a
 * pipe makes the thread catch up with the server, and a pair of counters tells the caller when
 * that is done.
 */
#include "platform/display/KeyLetterWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>

// Last: Xlib's macros would clash with names in the headers above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

namespace platform::display {

namespace {

// Presses nobody asks for would otherwise pile up: the 65th pushes out the oldest.
constexpr std::size_t kPressesKept = 64;
constexpr char kStop = 1, kCatchUp = 2;
// A round trip to a local X server takes well under a millisecond; a watch thread kept from running longer
// than this by a loaded machine leaves the toolkit's letter standing.
constexpr auto kCatchUpWait = std::chrono::milliseconds(50);

Display* x(void* display) { return static_cast<Display*>(display); }

}  // namespace

std::unique_ptr<KeyLetterWatch> KeyLetterWatch::start(const char* displayName, unsigned long window) {
  Display* display = XOpenDisplay(displayName);
  if (!display) return nullptr;
  std::unique_ptr<KeyLetterWatch> watch(new KeyLetterWatch);
  watch->display_ = display;
  int major = XkbMajorVersion, minor = XkbMinorVersion, opcode = 0, error = 0;
  int event = 0;
  int inputMajor = 2, inputMinor = 0;
  // The pipe comes last, so an earlier failure leaves both descriptors at -1 and the destructor
  // closes just the connection.
  if (!XkbQueryExtension(display, &opcode, &watch->xkbEvent_, &error, &major, &minor) ||
      !XQueryExtension(display, "XInputExtension", &watch->inputOpcode_, &event, &error) ||
      XIQueryVersion(display, &inputMajor, &inputMinor) != Success || ::pipe2(watch->commandPipe_, O_CLOEXEC) != 0)
    return nullptr;
  XkbSelectEvents(display, XkbUseCoreKbd, XkbMapNotifyMask | XkbNewKeyboardNotifyMask,
                  XkbMapNotifyMask | XkbNewKeyboardNotifyMask);
  watch->keymap_ = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_KeyPress);
  XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
  XISelectEvents(display, window, &mask, 1);
  XFlush(display);
  // Setup must be finished here: from now on the thread uses the connection and the map, which no
  // lock guards.
  watch->thread_ = std::thread([self = watch.get()] { self->watch(); });
  return watch;
}

KeyLetterWatch::~KeyLetterWatch() {
  if (thread_.joinable()) {
    if (::write(commandPipe_[1], &kStop, 1) == 1) thread_.join();
    else thread_.detach();
  }
  for (int fd : commandPipe_)
    if (fd >= 0) ::close(fd);
  if (keymap_) XkbFreeKeyboard(static_cast<XkbDescPtr>(keymap_), 0, True);
  if (display_) XCloseDisplay(x(display_));
}

void KeyLetterWatch::watch() {
  Display* display = x(display_);
  pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {commandPipe_[0], POLLIN, 0}};
  unsigned long catchUps = 0;  // asked and synced, answered once their events are read
  for (;;) {
    // Xlib may already hold events it read from the socket, and poll would sleep on those, so its
    // queue is emptied first.
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == xkbEvent_) {
        // The map changed (a key bound to another letter): read it now, before the key that uses it.
        if (keymap_) XkbFreeKeyboard(static_cast<XkbDescPtr>(keymap_), 0, True);
        keymap_ = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
        continue;
      }
      if (event.type != GenericEvent || event.xcookie.extension != inputOpcode_ || !XGetEventData(display, &event.xcookie))
        continue;
      if (event.xcookie.evtype == XI_KeyPress && keymap_) {
        auto* key = static_cast<XIDeviceEvent*>(event.xcookie.data);
        // The layout group goes in bits 13 and 14 above the modifiers: Shift (1) in group 1 gives
        // 1 | 1 << 13 = 8193.
        unsigned state = unsigned(key->mods.effective) | (unsigned(key->group.effective & 3) << 13);
        unsigned int consumed = 0;
        KeySym keysym = NoSymbol;
        XkbTranslateKeyCode(static_cast<XkbDescPtr>(keymap_), KeyCode(key->detail), state, &consumed, &keysym);
        std::lock_guard lock(mutex_);
        presses_.push_back({unsigned(key->detail), key->time, keysym});
        if (presses_.size() > kPressesKept) presses_.pop_front();
      }
      XFreeEventData(display, &event.xcookie);
    }
    if (catchUps) {
      {
        // Counting under the mutex keeps a caller from missing the wake-up between its check and
        // its sleep.
        std::lock_guard lock(mutex_);
        catchUpsDone_ += catchUps;
      }
      catchUps = 0;
      caughtUp_.notify_all();
    }
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) {
      char command = 0;
      if (::read(commandPipe_[0], &command, 1) != 1 || command == kStop) return;
      // Every event the server sent before this round trip is then queued, and read above.
      XSync(display, False);
      ++catchUps;
      continue;
    }
    if (fds[0].revents & (POLLERR | POLLHUP)) return;
  }
}

std::optional<unsigned long> KeyLetterWatch::letterFor(unsigned keycode, unsigned long time) {
  if (auto keysym = take(keycode, time)) return keysym;
  unsigned long ticket = 0;
  {
    std::lock_guard lock(mutex_);
    ticket = ++catchUpsAsked_;
  }
  if (::write(commandPipe_[1], &kCatchUp, 1) != 1) return std::nullopt;
  {
    std::unique_lock lock(mutex_);
    // With four catch-ups asked before, this ticket is 5, and a late answer to the fourth does not
    // end the wait. After a timeout the queue is still looked at once more.
    caughtUp_.wait_for(lock, kCatchUpWait, [&] { return catchUpsDone_ >= ticket; });
  }
  return take(keycode, time);
}

std::optional<unsigned long> KeyLetterWatch::take(unsigned keycode, unsigned long time) {
  std::lock_guard lock(mutex_);
  for (auto it = presses_.begin(); it != presses_.end(); ++it) {
    if (it->keycode != keycode || it->time != time) continue;
    unsigned long keysym = it->keysym;
    // Older presses go too, as keys are expected to be asked for in order: with A, B, C queued,
    // taking B leaves C.
    presses_.erase(presses_.begin(), it + 1);
    return keysym;
  }
  return std::nullopt;
}

}  // namespace platform::display
