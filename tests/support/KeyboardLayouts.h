#pragma once
// The keyboard layouts the key tests press under (setxkbmap's layout and variant): a key that types a Latin
// letter is that letter, one of another script (Russian, Greek) is taken by its place on the keyboard, and a
// Latin letter outside ASCII is never a shortcut, even where it sits at the place of a shortcut's letter.
#include <vector>

namespace veltrin::testing {

// What a key would wrongly do were it taken by its place.
enum class Misdeed { Undo, Cut, Copy, Turn };

// A Latin letter outside ASCII that sits at the place of a shortcut's letter on a US keyboard.
struct AtAShortcutsPlace {
  const char* keysym;
  Misdeed misdeed;
};

// A layout and the keysyms a person presses for A, C, X, V, R, Z and Y: the letter itself where the layout
// types Latin letters, else the one at its place on a US keyboard. Then the Latin letters outside ASCII at
// the places of Z, X, C or R.
struct KeyboardLayout {
  const char* name;
  const char *a, *c, *x, *v, *r, *z, *y;
  std::vector<AtAShortcutsPlace> notShortcuts;
};

inline const std::vector<KeyboardLayout>& keyboardLayouts() {
  static const std::vector<KeyboardLayout> layouts = {
      {"us", "a", "c", "x", "v", "r", "z", "y", {}},
      {"ru", "Cyrillic_ef", "Cyrillic_es", "Cyrillic_che", "Cyrillic_em", "Cyrillic_ka", "Cyrillic_ya", "Cyrillic_en", {}},
      {"gr", "Greek_alpha", "Greek_psi", "Greek_chi", "Greek_omega", "Greek_rho", "Greek_zeta", "Greek_upsilon", {}},
      {"de neo", "a", "c", "x", "v", "r", "z", "y",
       {{"udiaeresis", Misdeed::Undo}, {"odiaeresis", Misdeed::Cut}, {"adiaeresis", Misdeed::Copy}}},
      {"de dvorak", "a", "c", "x", "v", "r", "z", "y", {{"odiaeresis", Misdeed::Undo}}},
      {"tr f", "a", "c", "x", "v", "r", "z", "y", {{"odiaeresis", Misdeed::Cut}, {"idotless", Misdeed::Turn}}},
  };
  return layouts;
}

}  // namespace veltrin::testing
