#pragma once
// A tweet's text laid out for the rows: Helvetica at the user's size in the theme's colour, with links,
// @names and #tags coloured and carrying the markers "isLink", "isUsername" and "isHashtag" (each with
// the matched text), and the row heights measured from it.
#include <memory>
#include <string_view>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Framesetter.h"
#include "platform/graphics/IsolatedStretches.h"

namespace veltrin {

class TweetTextLayout {
 public:
  static constexpr const char* kIsLink = "isLink";
  static constexpr const char* kIsUsername = "isUsername";
  static constexpr const char* kIsHashtag = "isHashtag";

  // The row widths of the three layouts and their short-text retweet bonuses.
  static constexpr double kPortraitWidth = 768 - 102 - 65;
  static constexpr double kLandscapeWidth = 512 - 102 - 65;
  static constexpr double kLandscapeListWidth = 1024 - 102 - 65;
  static constexpr int kPortraitRetweetBonus = 30;
  static constexpr int kLandscapeRetweetBonus = 20;

  static platform::graphics::Color linkColour();

  // The marked text: its links, names and tags as every page of the status links them
  // (TweetTextScanner::statusSpans), so a name inside a link or a mail address is none.
  static platform::graphics::AttributedString markedText(std::string_view text, int fontSize,
                                                         const platform::graphics::Color& textColour);
  // What of a plain text reads as isolated runs where the rows lay it out (each link, name and tag, a tag
  // from its number sign), in bytes: the finder of text views and fields that
  // take what becomes a status, so it reads as typed as it will in the row.
  static platform::graphics::IsolatedStretches isolatedStretches(std::string_view text);
  // What `isolatedStretches` finds, where it changes how the text lays out: none for a text with nothing
  // that reads right to left.
  static platform::graphics::IsolatedStretches stretchesToIsolate(std::string_view text);
  // A status's text in one font wrapped at `width` as a row paints it (StatusTextPainter), its links, names
  // and tags read as isolated runs as in the laid-out rows: its height.
  static double heightInRow(std::string_view text, const platform::graphics::Font& font, double width);
  static std::shared_ptr<const platform::graphics::Framesetter> framesetter(
      std::string_view text, int fontSize, const platform::graphics::Color& textColour);

  // The height of the text laid out at `width` in a 1000-point-high frame: for each line, ascent + descent
  // + leading + 4, summed in single precision.
  static float heightForWidth(const platform::graphics::Framesetter& framesetter, double width);

  // A row's height from the text height: 102 (plus the layout's bonus for a retweet) below 57 points,
  // else the whole text height + 55 (plus 20 for a retweet).
  static int rowHeight(float textHeight, bool retweet, int shortRetweetBonus);
};

}  // namespace veltrin
