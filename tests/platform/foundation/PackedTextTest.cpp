#include "platform/foundation/PackedText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using platform::foundation::PackedText;

// Texts on both sides of what fits in place, bytes of every value included; copies, moves and
// assignments between them keep each text.
TEST(PackedText, KeepsEveryTextThroughCopiesMovesAndAssignments) {
  std::string everyByte;
  for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
  const std::vector<std::string> texts = {"", "a", std::string("z\0y", 3), std::string(29, 'x'), std::string(30, 'y'),
                                          std::string(31, 'z'), everyByte};
  for (const std::string& from : texts) {
    for (const std::string& to : texts) {
      PackedText source(from);
      EXPECT_EQ(source.view(), from);
      EXPECT_EQ(source.size(), from.size());
      PackedText target(to);
      target = source;
      EXPECT_EQ(target, source);
      PackedText moved = std::move(target);
      EXPECT_EQ(moved.view(), from);
      EXPECT_TRUE(target.empty());  // a moved-from text is empty and still usable
      target = PackedText(to);
      EXPECT_EQ(target.view(), to);
      target = std::move(moved);
      EXPECT_EQ(target.view(), from);
      EXPECT_EQ(PackedText(from) == PackedText(to), from == to);
      EXPECT_EQ(PackedText(from) < PackedText(to), from < to);
    }
  }
}

// A packed text stands in for the std::string callers expect.
TEST(PackedText, ReadsAsAStringInComparisonsJoinsAndStreams) {
  const PackedText shortText("ann");
  const PackedText longText("a status text longer than thirty bytes");
  EXPECT_TRUE(shortText == "ann");
  EXPECT_TRUE(shortText == std::string("ann"));
  EXPECT_TRUE(longText == std::string_view("a status text longer than thirty bytes"));
  EXPECT_FALSE(shortText == "anne");
  std::string converted = longText;
  EXPECT_EQ(converted, "a status text longer than thirty bytes");
  EXPECT_EQ("@" + shortText + ": " + longText.substr(2, 6), "@ann: status");
  EXPECT_EQ(longText.find("thirty"), 26u);
  EXPECT_TRUE(longText.starts_with("a status") && longText.ends_with("bytes"));
  std::ostringstream out;
  out << shortText << '/' << longText;
  EXPECT_EQ(out.str(), "ann/a status text longer than thirty bytes");
}
