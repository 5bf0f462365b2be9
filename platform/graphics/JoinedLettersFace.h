#pragma once
// The font family the display gives the program's own pages for a letter followed by a zero-width
// character (see the display's WebPage); the pages name it after their text's font.
namespace platform::graphics {

inline constexpr char kJoinedLettersFamily[] = "Joined Letters";

}  // namespace platform::graphics
