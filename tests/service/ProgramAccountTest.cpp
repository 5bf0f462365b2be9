// The program's own account is part of the seed data: it can be looked up and followed once, and
// nobody can sign in with it.
#include <gtest/gtest.h>

#include "HarnessSuite.h"

namespace veltrin::service::testing {
namespace {

using nlohmann::json;

class ProgramAccountTest : public HarnessSuite {};

TEST_F(ProgramAccountTest, TheProgramAccountCanBeFoundAndFollowedOnce) {
  TestSigner me = h().demoSigner(0);
  json user = h().get(me, "/1/users/show.json", {{"screen_name", SeedGenerator::kProgramAccount}}).json();
  EXPECT_EQ(user["screen_name"], SeedGenerator::kProgramAccount);
  EXPECT_EQ(user["name"], "Veltrin");
  std::string path = std::string("/1/friendships/create/") + SeedGenerator::kProgramAccount + ".json";
  EXPECT_EQ(h().post(me, path, {}).status, 200);
  EXPECT_EQ(h().post(me, path, {}).status, 403);
  // The demo accounts keep the users they had: the program account is not among their friends at first.
  TestSigner other = h().demoSigner(1);
  EXPECT_FALSE(h().get(other, "/1/friendships/show.json",
                       {{"source_screen_name", h().server().demoAccounts()[1].screenName},
                        {"target_screen_name", SeedGenerator::kProgramAccount}})
                   .json()["relationship"]["source"]["following"]
                   .get<bool>());
}

}  // namespace
}  // namespace veltrin::service::testing
