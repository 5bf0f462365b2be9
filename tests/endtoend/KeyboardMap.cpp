#include "KeyboardMap.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "WindowDriver.h"

// Last: Xlib's macros (Bool, Status) would rename what the headers above declare.
#include <X11/Xlib.h>

namespace veltrin::endtoend {

namespace {

// The text's letters, each once.
std::vector<gunichar> lettersOf(const std::string& text) {
  std::vector<gunichar> letters;
  for (const char* at = text.c_str(); *at; at = g_utf8_next_char(at)) {
    gunichar letter = g_utf8_get_char(at);
    if (std::find(letters.begin(), letters.end(), letter) == letters.end()) letters.push_back(letter);
  }
  return letters;
}

// Whether the toolkit finds the key value on some key of its map (main thread).
bool toolkitFinds(guint keyval) {
  GdkKeymapKey* keys = nullptr;
  int count = 0;
  bool found = gdk_display_map_keyval(gdk_display_get_default(), keyval, &keys, &count) && count > 0;
  g_free(keys);
  return found;
}

}  // namespace

bool putLettersOnKeys(WindowDriver& hands, const std::string& text, std::string* why) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    *why = "the X server cannot be reached";
    return false;
  }
  int low = 0, high = 0, perKey = 0;
  XDisplayKeycodes(display, &low, &high);
  const int keyCount = high - low + 1;
  KeySym* map = XGetKeyboardMapping(display, KeyCode(low), keyCount, &perKey);
  KeySym* mapEnd = map + keyCount * perKey;
  // A layout may hold a letter under its older key name or its Unicode one: the letter decides.
  auto holds = [&](gunichar letter) {
    return std::any_of(map, mapEnd, [letter](KeySym keysym) { return gdk_keyval_to_unicode(guint(keysym)) == letter; });
  };
  auto spare = [&](int code) {
    const KeySym* row = map + (code - low) * perKey;
    return std::all_of(row, row + perKey, [](KeySym keysym) { return keysym == NoSymbol; });
  };
  std::vector<guint> bound;
  bool ranOut = false;
  // The highest keys first, which no layout uses.
  int code = high;
  for (gunichar letter : lettersOf(text)) {
    if (holds(letter)) continue;
    while (code >= low && !spare(code)) --code;
    if (code < low) {
      ranOut = true;
      break;
    }
    const guint keyval = gdk_unicode_to_keyval(letter);
    KeySym both[2] = {keyval, keyval};
    XChangeKeyboardMapping(display, code--, 2, both, 1);
    bound.push_back(keyval);
  }
  XFree(map);
  XSync(display, False);
  XCloseDisplay(display);
  if (ranOut) {
    *why = "no spare key is left for a letter";
    return false;
  }
  if (hands.waitFor([&] { return std::all_of(bound.begin(), bound.end(), toolkitFinds); }, 30)) return true;
  *why = "the window's toolkit did not read the new keyboard map";
  return false;
}

}  // namespace veltrin::endtoend
