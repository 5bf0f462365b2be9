#pragma once
// The fonts and the text rules of the pages the program makes of the service's texts.
#include <string_view>

namespace veltrin::page_fonts {

// A face for a letter followed by a zero-width character (ZWSP, ZWNJ, ZWJ, word joiner, BOM). The web
// engine draws the pair from one font as one character; Liberation Sans, which stands for Helvetica, has
// none of those characters, and the font the engine falls back on has no Latin letters, so the letter was
// lost. This face has both, in a like design. Only the letters Liberation Sans covers: other scripts'
// fonts carry the zero-width characters themselves.
inline constexpr std::string_view kJoinedLettersFace =
    "@font-face {font-family: \"Joined Letters\"; src: local(\"WenQuanYi Micro Hei\"); "
    "unicode-range: U+0020-024F, U+0370-03FF, U+0400-04FF, U+1E00-1EFF, U+200B-200D, U+2060, U+FEFF;}\n";
// Helvetica, then that face.
inline constexpr std::string_view kFamilies = "\"Helvetica\", \"Joined Letters\"";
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
