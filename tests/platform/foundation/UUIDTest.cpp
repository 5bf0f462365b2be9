#include "platform/foundation/UUID.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using platform::foundation::UUID;

TEST(UUID, IsThirtySixUpperCaseHexCharactersWithHyphens) {
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string s = UUID::newString();
    EXPECT_TRUE(std::regex_match(s, form)) << s;
    seen.insert(s);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(UUID, ParsesItsTextForm) {
  auto fixed = UUID::parse("e76780c2-9039-40e3-b611-a9e7a0e95fde");
  ASSERT_TRUE(fixed);
  EXPECT_EQ(fixed->string(), "E76780C2-9039-40E3-B611-A9E7A0E95FDE");
  EXPECT_EQ(fixed->bytes()[0], 0xE7);
  UUID made = UUID::create();
  EXPECT_EQ(UUID::parse(made.string()), made);
  for (const char* bad : {"", "E76780C2903940E3B611A9E7A0E95FDE", "E76780C2-9039-40E3-B611-A9E7A0E95FDG",
                          "E76780C2-9039-40E3-B611-A9E7A0E95FDE0", "E76780C-29039-40E3-B611-A9E7A0E95FDE"})
    EXPECT_FALSE(UUID::parse(bad)) << bad;
}
