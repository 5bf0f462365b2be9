#include "platform/display/ShortcutKey.h"

#include <gtk/gtk.h>

#include <string_view>

namespace platform::display {

namespace {

bool isAsciiLetter(unsigned keyval) { return keyval >= GDK_KEY_a && keyval <= GDK_KEY_z; }

// The letters of a US keyboard's three rows, from the hardware key codes of their first keys (the
// kernel's key codes, which X servers and Wayland hand on eight higher).
unsigned usLetterAt(unsigned keycode) {
  struct Row {
    unsigned first;
    std::string_view letters;
  };
  for (const Row& row : {Row{24, "qwertyuiop"}, Row{38, "asdfghjkl"}, Row{52, "zxcvbnm"}})
    if (keycode >= row.first && keycode < row.first + row.letters.size())
      return GDK_KEY_a + unsigned(row.letters[keycode - row.first] - 'a');
  return 0;
}

}  // namespace

unsigned ShortcutKey::keyval(GdkDisplay* display, unsigned keycode, unsigned keyval) {
  const unsigned lower = gdk_keyval_to_lower(keyval);
  const gunichar typed = gdk_keyval_to_unicode(lower);
  // A letter of the Latin script is itself (ü, ö, ä and ı are no z, x, c or r, wherever they sit).
  if (typed < 0x80 || !g_unichar_isalpha(typed) || g_unichar_get_script(typed) == G_UNICODE_SCRIPT_LATIN) return lower;
  // The same key's letter in another layout of the keyboard, the first layout first.
  GdkKeymapKey* keys = nullptr;
  guint* keyvals = nullptr;
  int count = 0;
  unsigned found = 0;
  if (display && gdk_display_map_keycode(display, keycode, &keys, &keyvals, &count)) {
    for (int i = 0; i < count && !found; ++i)
      if (keys[i].level == 0 && isAsciiLetter(gdk_keyval_to_lower(keyvals[i]))) found = gdk_keyval_to_lower(keyvals[i]);
    g_free(keys);
    g_free(keyvals);
  }
  if (!found) found = usLetterAt(keycode);
  return found ? found : lower;
}

ShortcutKey::Clipboard ShortcutKey::clipboard(unsigned keyval, bool control, bool shift) {
  if (control) {
    switch (keyval) {
      case GDK_KEY_c: return Clipboard::Copy;
      case GDK_KEY_x: return Clipboard::Cut;
      case GDK_KEY_v: return Clipboard::Paste;
      case GDK_KEY_Insert: case GDK_KEY_KP_Insert: return shift ? Clipboard::Other : Clipboard::Copy;
      default: return Clipboard::Other;
    }
  }
  if (!shift) return Clipboard::Other;
  switch (keyval) {
    case GDK_KEY_Delete: case GDK_KEY_KP_Delete: return Clipboard::Cut;
    case GDK_KEY_Insert: case GDK_KEY_KP_Insert: return Clipboard::Paste;
    default: return Clipboard::Other;
  }
}

}  // namespace platform::display
