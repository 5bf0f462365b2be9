#pragma once
// How string drawing wraps, truncates, aligns and shrinks text; the values are the platform's.

namespace platform::graphics {

enum class LineBreakMode : int {
  WordWrap = 0,       // wrap at word boundaries; a word longer than a line breaks between characters
  CharacterWrap = 1,  // wrap between any characters
  Clip = 2,           // cut off at the edge
  HeadTruncation = 3, // "…" replaces the start of what does not fit
  TailTruncation = 4, // "…" replaces the end
  MiddleTruncation = 5,
};

// Left, Center and Right place every line so, whatever direction its text reads in; Natural sets a line of a
// paragraph that reads right to left against the right edge and any other against the left (typed text).
enum class TextAlignment : int { Left = 0, Center = 1, Right = 2, Natural = 4 };

// Where shrunk single-line text sits relative to the line the original font would have drawn.
enum class BaselineAdjustment : int { AlignBaselines = 0, AlignCenters = 1, None = 2 };

}  // namespace platform::graphics
