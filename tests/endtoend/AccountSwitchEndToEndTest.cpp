// Two accounts on one program, on a real window: a favourite made in one stays that account's own; after
// the switch the other account's row and pane show the status as that account has it, the pane's avatar
// comes once the rows load theirs, and the own profile shows its avatar.
#include "EndToEndFixture.h"

namespace veltrin::endtoend {
namespace {

using AccountSwitchEndToEndTest = WindowedEndToEndFixture;

TEST_F(AccountSwitchEndToEndTest, AFavouriteStaysWithItsAccountAndThePaneAndProfileShowTheirAvatars) {
  // Demo account 1 posts and keeps its home in the cache first; demo account 0, who follows it, is signed
  // in second and active.
  ASSERT_EQ(post(1, "seen by both").size(), 1u);
  refreshAs(1);

  auto child = startChild("favourite-then-switch", std::string(kPagesOf50) + ",split=1", windowedChild());
  EXPECT_EQ(expectLine(*child, "window"), "");
  EXPECT_EQ(expectLine(*child, "favourited "), "row fave 1 star shown pane sideIsFavedButton2.png");
  // The other account has not made it a favourite: neither its row nor its pane says so.
  const std::string after = expectLine(*child, "switched ");
  EXPECT_EQ(after.rfind("row fave 0 star hidden pane sideFaveButton2.png", 0), 0u) << after;
  EXPECT_EQ(expectLine(*child, "pane avatar "), "shown");
  EXPECT_EQ(expectLine(*child, "own avatar "), "shown");
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
