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
  const auto& friendAccount = service_.demoAccounts().at(1);
  auto first = startChild("refresh", kPagesOf50,
                          {{"VELTRIN_DEMO_SCREEN_NAME", friendAccount.screenName},
                           {"VELTRIN_DEMO_PASSWORD", friendAccount.password}});
  expectLine(*first, "rows ");
  expectCleanExit(*first);

  auto child = startChild("favourite-then-switch", std::string(kPagesOf50) + ",split=1",
                          {{"VELTRIN_E2E_WINDOWED", "1"},
                           // The engine's own sandbox needs namespaces a test machine may not give.
                           {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"},
                           {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
                           {"LIBGL_ALWAYS_SOFTWARE", "1"}});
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
