#include "platform/foundation/Decimal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform::foundation;

// Texts on both sides of what fits in place; copies, moves and assignments between them keep each text.
TEST(Decimal, KeepsEveryTextThroughCopiesMovesAndAssignments) {
  const std::vector<std::string> texts = {"", "7", "-12345678901234567890", std::string(30, '9'),
                                          std::string(31, '8'), std::string(32, '7'), "1." + std::string(200, '5')};
  for (const std::string& from : texts) {
    for (const std::string& to : texts) {
      Decimal source(from);
      EXPECT_EQ(source.text(), from);
      Decimal target(to);
      Decimal copy = source;
      EXPECT_EQ(copy, source);
      target = copy;
      EXPECT_EQ(target.text(), from);
      Decimal moved = std::move(copy);
      EXPECT_EQ(moved.text(), from);
      EXPECT_EQ(copy.text(), "");  // a moved-from decimal is empty and still usable
      copy = Decimal(to);
      EXPECT_EQ(copy.text(), to);
      target = std::move(moved);
      EXPECT_EQ(target.text(), from);
      target = target;
      EXPECT_EQ(target.text(), from);
      EXPECT_EQ(Decimal(from) == Decimal(to), from == to);
    }
  }
}
