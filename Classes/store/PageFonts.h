#pragma once
// The fonts and the text rules of the pages the program makes of the service's texts.
#include <array>
#include <cstddef>
#include <string_view>

#include "platform/graphics/JoinedLettersFace.h"

namespace veltrin::page_fonts {

namespace families_detail {
inline constexpr std::string_view kParts[] = {"\"Helvetica\", \"", platform::graphics::kJoinedLettersFamily, "\""};
inline constexpr std::size_t kLength = kParts[0].size() + kParts[1].size() + kParts[2].size();
// The parts joined when the program is built, so the list is a constant before anything runs.
constexpr std::array<char, kLength> joined() {
  std::array<char, kLength> letters{};
  std::size_t at = 0;
  for (std::string_view part : kParts)
    for (char c : part) letters[at++] = c;
  return letters;
}
inline constexpr std::array<char, kLength> kLetters = joined();
}  // namespace families_detail

// Helvetica, then the face the display gives the program's own pages for a letter followed by a
// zero-width character.
inline constexpr std::string_view kFamilies(families_detail::kLetters.data(), families_detail::kLength);
// A long unbroken word (an address, a run of letters) wraps inside the page rather than running off it.
inline constexpr std::string_view kWrapLongWords = "word-wrap: break-word; overflow-wrap: break-word; ";
// The same for a text set in a mail's box, a table cell, which would grow to the longest word unless the
// word may break anywhere; a reader without that value wraps as above.
inline constexpr std::string_view kWrapLongWordsInBoxes =
    "word-wrap: break-word; overflow-wrap: break-word; overflow-wrap: anywhere; ";
// The marks a page adds to close what a status's text leaves open (PageEscaping::statusText) stand in the
// generated content of empty elements of this class: the engine reads them as it lays the text out, while
// the page's text, and so a copy of it, holds only the status's own letters. The rule goes in the page's
// head, beside the faces, where nothing that reads the body's text finds it.
inline constexpr std::string_view kAddedMarksClass = "added-marks";
inline constexpr std::string_view kAddedMarksRule = ".added-marks::before {content: attr(data-marks);}\n";
// Around a status's text: it reads in the direction of its first strong letter outside its links, names
// and tags, as a row does.
inline constexpr std::string_view kParagraphOpen = "<div dir=\"auto\">";
inline constexpr std::string_view kParagraphClose = "</div>";

}  // namespace veltrin::page_fonts
