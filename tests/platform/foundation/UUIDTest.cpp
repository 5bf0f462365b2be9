#include "platform/foundation/UUID.h"

#include <gtest/gtest.h>

#include <set>

using platform::foundation::UUID;

namespace {

// 8-4-4-4-12 upper-case hex digits, version 4, RFC 4122 variant.
bool hasPlatformForm(const std::string& s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    bool hex = (s[i] >= '0' && s[i] <= '9') || (s[i] >= 'A' && s[i] <= 'F');
    if (hyphen ? s[i] != '-' : !hex) return false;
  }
  return s[14] == '4' && std::string("89AB").find(s[19]) != std::string::npos;
}

}  // namespace

TEST(UUID, IsThirtySixUpperCaseHexCharactersWithHyphens) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    std::string s = UUID::newString();
    EXPECT_TRUE(hasPlatformForm(s)) << s;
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
