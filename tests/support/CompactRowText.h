#pragma once
// Reads from the renderer how much of a compact status row's text shows: the lines the text takes in the
// row's text font at the row's width, each a line height below the last from the text's top, must each
// lie inside the row and hold ink there.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "platform/display/ViewRenderer.h"
#include "platform/graphics/StringDrawing.h"
#include "support/InkMask.h"

namespace veltrin::testing {

class CompactRowText {
 public:
  struct Reading {
    int lines = 0;                   // the lines the text takes
    std::vector<int> outside;        // lines (from 1) that run past the row's bottom
    std::vector<int> missing;        // lines (from 1) that show no ink in the row
  };

  static Reading read(FirstLastExampleTableViewCell& cell) {
    Reading reading;
    const std::string text = cell.lastText();
    const double width = cell.bounds().size.width, height = cell.bounds().size.height;
    const auto& font = FirstLastExampleTableViewCell::look().textFont;
    const double textTop = 35, textWidth = width - 100;
    const double measured =
        platform::graphics::StringDrawing::sizeWithFont(text, font, platform::graphics::Size{textWidth, 1000}).height;
    reading.lines = int(std::lround(measured / font.lineHeight()));

    platform::display::ViewRenderer renderer;
    const auto with = renderer.renderToImage(cell);
    cell.setLastText("");
    cell.setNeedsDisplay();
    const auto without = renderer.renderToImage(cell);
    cell.setLastText(text);
    cell.setNeedsDisplay();
    const InkMask ink = InkMask::difference(with, without, platform::graphics::Rect(92, 0, textWidth, height));
    for (int line = 0; line < reading.lines; ++line) {
      const double top = textTop + line * font.lineHeight();
      const double bottom = top + font.ascender() - font.descender();
      if (bottom > height) reading.outside.push_back(line + 1);
      bool inked = false;
      for (int y = int(top); y < std::min(int(bottom), ink.height()) && !inked; ++y)
        for (int x = 0; x < ink.width() && !inked; ++x) inked = ink.at(x, y);
      if (!inked) reading.missing.push_back(line + 1);
    }
    return reading;
  }

  // Whether every line of the row's text shows inside the row, for a text of at least `minimumLines`.
  static ::testing::AssertionResult showsWhole(FirstLastExampleTableViewCell& cell, int minimumLines) {
    const Reading reading = read(cell);
    if (reading.lines < minimumLines)
      return ::testing::AssertionFailure() << "the text takes " << reading.lines << " lines, not " << minimumLines;
    auto list = [](const std::vector<int>& lines) {
      std::string out;
      for (int line : lines) out += " " + std::to_string(line);
      return out;
    };
    if (!reading.outside.empty() || !reading.missing.empty())
      return ::testing::AssertionFailure() << "lines past the row's bottom:" << list(reading.outside)
                                           << "; lines that do not show:" << list(reading.missing);
    return ::testing::AssertionSuccess();
  }
};

}  // namespace veltrin::testing
