/*
 * Holds a table of statuses, each with a reading that sets how strictly its drawing is judged, and
 * the check that judges it. The check first applies what holds for every reading, some ink and
 * none outside the row, then compares the ink with the twin's by its bounds or pixel by pixel. The
 * first failure comes back as a sentence for the test's report; no value means the drawing passed.
 */
#include "support/HostileStatuses.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <sstream>

namespace veltrin::testing {

namespace {

std::string repeated(const std::string& part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

std::string lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + ("line " + std::to_string(i));
  return text;
}

// The text on one line with its marks of direction and its line breaks named, as a report can show it.
std::string visible(const std::string& text) {
  const std::pair<const char*, const char*> named[] = {
      {"\n", "<LF>"}, {"\u202A", "<LRE>"}, {"\u202B", "<RLE>"}, {"\u202C", "<PDF>"}, {"\u202D", "<LRO>"},
      {"\u202E", "<RLO>"}, {"\u200B", "<ZWSP>"}, {"\u200C", "<ZWNJ>"}, {"\u200D", "<ZWJ>"}, {"\uFEFF", "<BOM>"}};
  std::string shown = text;
  // The search resumes behind the inserted name: in "a\nb" the break at 1 becomes the four
  // characters of <LF>, and the next search starts at 5. No name contains a mark, so the order of
  // the pairs does not matter.
  for (const auto& [mark, name] : named)
    for (std::size_t at = shown.find(mark); at != std::string::npos; at = shown.find(mark, at + std::strlen(name)))
      shown.replace(at, std::strlen(mark), name);
  return shown;
}

std::string described(const platform::graphics::Rect& r) {
  std::ostringstream out;
  out << r.minX() << "," << r.minY() << " " << r.width() << "x" << r.height();
  return out.str();
}

}  // namespace

const std::vector<HostileStatus>& HostileStatuses::all() {
  using R = HostileStatus::Reading;
  // Entries read as Held leave the twin empty, since misread never looks at it for them.
  static const std::vector<HostileStatus> statuses = {
      {"zero-width characters between letters", "a\u200Bb\u200Cc\u200Dd\uFEFFe done", "abcde done", R::Alike},
      {"an emoji family joined by zero-width joiners", "family \U0001F468\u200D\U0001F469\u200D\U0001F467 done",
       "family \U0001F468\U0001F469\U0001F467 done", R::Alike},
      {"accents the font composes with their letters", "re\u0301sume\u0301 na\u0308ive done",
       "r\u00E9sum\u00E9 na\u00EFve done", R::Alike},
      {"sixty accents on one letter", "x" + repeated("\u0301", 60) + " done", "x\u0301 done", R::MarksOnly},
      {"an override closed inside a link", "\u202Esee http://example.com/a\u202C end",
       "\u202Esee \u202Chttp://example.com/a end", R::Alike},
      {"an override left open before a name", "\u202Esee @farah end", "\u202Esee \u202C@farah end", R::Alike},
      // The link, the name and the tag each read left to right, as the author typed them.
      {"an override left open before a link, a name and a tag, then a line break",
       "\u202Eopen http://example.com/pages/5 open @veltrin_friend #tag11R\nnext line",
       "\u202Eopen \u202Chttp://example.com/pages/5 open @veltrin_friend #tag11R\nnext line", R::Alike},
      {"an override left open at a line's end", "one \u202Eowt\nthree four", "one \u202Eowt\u202C\nthree four",
       R::Alike},
      {"markup", "<b>bold</b> &amp; <a href=\"http://example.com/\">link</a> <script>alert(1)</script>", "",
       R::Held},
      {"a status of a thousand lines", lines(1000), "", R::Held},
      {"a word of five hundred letters", repeated("w", 500), "", R::Held},
  };
  return statuses;
}

std::optional<std::string> HostileStatuses::misread(const HostileStatus& status, const InkMask& ink,
                                                    const InkMask& alike, const platform::graphics::Rect& row) {
  if (ink.inked() == 0) return "nothing drawn";
  // These bounds count from the corner of the area the mask was read from, so that corner must
  // also be the origin of the row's coordinates.
  const platform::graphics::Rect bounds = ink.inkBounds();
  // A negative inset grows the row by one on each side, room for an edge blurred by anti-aliasing.
  const platform::graphics::Rect held = row.insetBy(-1, -1);
  if (bounds.minX() < held.minX() || bounds.minY() < held.minY() || bounds.maxX() > held.maxX() ||
      bounds.maxY() > held.maxY())
    return "ink at " + described(bounds) + " outside the row at " + described(row);
  switch (status.reading) {
    case HostileStatus::Reading::Held: return std::nullopt;
    case HostileStatus::Reading::MarksOnly:
      // Both edges are compared, with 2 pixels of slack: accents set side by side would push the
      // right edge far past the twin's.
      if (std::abs(bounds.minX() - alike.inkBounds().minX()) > 2 || std::abs(bounds.maxX() - alike.inkBounds().maxX()) > 2)
        return "the accents are drawn beside their letter: ink at " + described(bounds) + ", the letter with one at " +
               described(alike.inkBounds());
      // y grows downward: with the twin's ink starting at 10, a start at 11 still passes and 12 is
      // reported.
      if (bounds.minY() > alike.inkBounds().minY() + 1)
        return "the accents are not piled above their letter: ink from " + described(bounds) + ", the letter with one from " +
               described(alike.inkBounds());
      return std::nullopt;
    case HostileStatus::Reading::Alike:
      // Tested first, because against an empty twin all the ink would count as disagreement and
      // the blame would fall on the wrong drawing.
      if (alike.inked() == 0) return "its twin drew nothing";
      // Allows one pixel in fifty: a twin of 1000 inked pixels tolerates 20, and one of fewer than
      // 50 tolerates none, as the division rounds down.
      if (ink.disagreements(alike) > alike.inked() / 50) return "not drawn as \"" + visible(status.alike) + "\" is";
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace veltrin::testing
