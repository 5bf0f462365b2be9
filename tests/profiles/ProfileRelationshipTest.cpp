// The follow, block and spam-report panel against the stand-in service: captions, flags and the
// account's contacts rows in the SQLite file after each confirmed or refused reply.
#include "Classes/profiles/ProfileLarge.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "ProfileTestSupport.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Decimal;
using platform::foundation::Dictionary;
using platform::foundation::Value;

// A null Value stands in for the ID, and such a user is stored with ID 0, as the "zz_noid:0" row
// further down shows.
std::shared_ptr<UserAccount> userWithoutID(const std::string& name) {
  return std::make_shared<UserAccount>(Value(), name, name + " Person", "", "", "", platform::graphics::Image(),
                                       DecodedText(), 0, DecodedText(), "", 1, 2, 3, 4, "", 0);
}

class ProfileRelationshipTest : public ProfileScreenTest {
 protected:
  // Opens by name, so the screen has to fetch the user before thisUser() is set. The check is
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  std::shared_ptr<ProfileLarge> open(const std::string& name) {
    auto screen = ProfileLarge::createWithUserName(name);
    present(screen);
    settle(*screen);
    EXPECT_NE(screen->thisUser(), nullptr);
    return screen;
  }
  // Runs the test clock until the screen has no request left, for at most 30 seconds. A request
  // that never ends is reported here and does not hang the test.
  void settle(ProfileLarge& screen) {
    EXPECT_TRUE(clock.runUntil([&] { return !screen.isBusy(); }, 30)) << "a request did not end";
  }
  // The log is cleared before the action, so afterwards app.events holds only what happened from
  // this tap on, including the hiding of an earlier notice. The busy check right after the call
  // catches an action that sent no request, which settle alone would let pass.
  void act(ProfileLarge& screen, void (ProfileLarge::*action)()) {
    app.events.clear();
    (screen.*action)();
    EXPECT_TRUE(screen.isBusy());
    settle(screen);
  }
  // The service's own answer, outside the screen.
  void serviceCall(const std::function<void(TwitterClient&)>& start) {
    bool done = false;
    // The client gets only a weak pointer to its target, so this local keeps the target alive
    // until the wait is over.
    auto target = std::make_shared<int>(0);
    // The result is ignored: a refused call ends the wait just as a confirmed one does.
    auto client = TwitterClient::create(std::weak_ptr<void>(target), [&](TwitterClient&, TwitterClient::Result) { done = true; });
    start(*client);
    ASSERT_TRUE(clock.runUntil([&] { return done; }, 30));
  }
  // Builds "name:id", the form friendRows() gives, so the two can be compared as text.
  std::string row(const ProfileLarge& screen) {
    return screen.thisUser()->username().text() + ":" + std::to_string(screen.thisUser()->idValue());
  }
  // Starts from "not following" whatever the seed says.
  std::shared_ptr<ProfileLarge> openUnfollowed(const std::string& name) {
    auto screen = open(name);
    if (screen->iFollow()) act(*screen, &ProfileLarge::toggleFollow);
    EXPECT_FALSE(screen->iFollow());
    // Deleted after the toggle, so nothing that reply did to the table is left and an expected ""
    // means no rows at all.
    query("DELETE FROM friends");
    return screen;
  }
};

// The steps build on one another: each starts from the state the one before it left, so they
// cannot be reordered or run alone.
TEST_F(ProfileRelationshipTest, EachConfirmedActionMovesCaptionsFlagsAndRows) {
  auto screen = openUnfollowed(other());
  const std::string n = other();
  const std::string stored = row(*screen);
  struct Step {
    const char* label;
    void (ProfileLarge::*action)();
    std::string following, doBlock, doSpam;
    std::string rows;
  };
  // An empty rows text means the contact must be gone. In the last step the report removes the row
  // while the follow caption stays at "UnFollow", unlike the block, which resets both.
  const Step steps[] = {
      {"follow", &ProfileLarge::toggleFollow, "UnFollow @" + n, "Block @" + n, "Report @" + n + " as spam", stored},
      {"unfollow", &ProfileLarge::toggleFollow, "Follow @" + n, "Block @" + n, "Report @" + n + " as spam", ""},
      {"follow again", &ProfileLarge::toggleFollow, "UnFollow @" + n, "Block @" + n, "Report @" + n + " as spam", stored},
      // The block ends the follow on the service: the row goes and the follow caption follows.
      {"block", &ProfileLarge::toggleBlock, "Follow @" + n, "UnBlock", "Report @" + n + " as spam", ""},
      // The unblock gives the contact back, though the follow stays ended.
      {"unblock", &ProfileLarge::toggleBlock, "Follow @" + n, "Block @" + n, "Report @" + n + " as spam", stored},
      {"follow before the report", &ProfileLarge::toggleFollow, "UnFollow @" + n, "Block @" + n,
       "Report @" + n + " as spam", stored},
      {"report", &ProfileLarge::doReportSpam, "UnFollow @" + n, "Block @" + n, "Reported", ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    act(*screen, step.action);
    // A confirmed action shows no notice. The streamed front() is evaluated only when the check
    // fails, that is, when the log has an entry.
    EXPECT_TRUE(app.events.empty()) << app.events.front();
    EXPECT_EQ(screen->following->text(), step.following);
    EXPECT_EQ(screen->doBlock->text(), step.doBlock);
    EXPECT_EQ(screen->doSpam->text(), step.doSpam);
    EXPECT_FALSE(screen->following->isHidden());
    EXPECT_FALSE(screen->doBlock->isHidden());
    EXPECT_FALSE(screen->doSpam->isHidden());
    // Compares the whole table, so an extra or doubled row fails as well as a missing one.
    EXPECT_EQ(friendRows(), step.rows);
  }
  EXPECT_TRUE(screen->reported());
}

// Uses the active account as the shown user, because the service refuses all three actions on it
// with a distinct notice.
TEST_F(ProfileRelationshipTest, RefusedActionsLeaveFlagsCaptionsAndRowsAsTheyWere) {
  // The screen shows whatever user it is given, the active account included: the service refuses each
  // action on oneself.
  auto screen = open(me());
  // Puts a row in place first. With an empty table, a refusal that wrongly deleted the contact
  // would go unnoticed.
  app.dbHandler().storeContact(*screen->thisUser(), me());
  const std::string rowsBefore = friendRows();
  ASSERT_EQ(rowsBefore, row(*screen));
  struct Case {
    const char* label;
    void (ProfileLarge::*action)();
    std::string notice;
    std::string following, doBlock, doSpam;
  };
  const std::string n = me();
  // The refused report leaves the shorter caption "Report as Spam", not the "Report @name as spam"
  // of the first two cases. It therefore has to come last, or the captions expected for the others
  // would not match.
  const Case cases[] = {
      {"follow oneself", &ProfileLarge::toggleFollow, "You can't follow yourself.", "Follow @" + n, "Block @" + n,
       "Report @" + n + " as spam"},
      {"block oneself", &ProfileLarge::toggleBlock, "You can't block yourself.", "Follow @" + n, "Block @" + n,
       "Report @" + n + " as spam"},
      {"report oneself", &ProfileLarge::doReportSpam, "You can't report yourself.", "Follow @" + n, "Block @" + n,
       "Report as Spam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    act(*screen, c.action);
    // Must stop the test when it fails, since front() on an empty log is undefined.
    ASSERT_FALSE(app.events.empty());
    // Searches within the entry because the log puts "show " before the notice text.
    EXPECT_NE(app.events.front().find(c.notice), std::string::npos) << app.events.front();
    EXPECT_EQ(screen->following->text(), c.following);
    EXPECT_EQ(screen->doBlock->text(), c.doBlock);
    EXPECT_EQ(screen->doSpam->text(), c.doSpam);
    EXPECT_FALSE(screen->iFollow());
    EXPECT_FALSE(screen->iBlock());
    EXPECT_FALSE(screen->reported());
    EXPECT_EQ(friendRows(), rowsBefore);
    // Lets the notice's two seconds run out, so no timer is pending when the next case starts.
    clock.advance(2.0);
    EXPECT_EQ(app.events.back(), "hide");
  }

  // A refusal while the last one's notice is still up takes its place, for its own two seconds.
  act(*screen, &ProfileLarge::toggleFollow);
  clock.advance(1.0);
  act(*screen, &ProfileLarge::toggleBlock);
  // act cleared the log before the second tap, so "hide" is the first notice being taken down and
  // must come before the new one is shown.
  EXPECT_EQ(app.events, (std::vector<std::string>{"hide", "show You can't block yourself."}));
  // The first notice went up at least 2.5 seconds ago, past its own two, while the second has been
  // up for 1.5. A first timer still running would have closed the second notice by now.
  clock.advance(1.5);
  EXPECT_EQ(app.events.back(), "show You can't block yourself.") << "the first refusal's timer closes nothing";
  // Completes the two seconds of the second notice, counted from when it appeared.
  clock.advance(0.5);
  EXPECT_EQ(app.events.back(), "hide");
}

TEST_F(ProfileRelationshipTest, RefusedUnblockKeepsTheBlockedState) {
  auto screen = openUnfollowed(other());
  act(*screen, &ProfileLarge::toggleBlock);
  ASSERT_TRUE(screen->iBlock());
  // Unblocked elsewhere: the screen's unblock is then refused.
  serviceCall([&](TwitterClient& client) { client.toggleBlock(other(), true); });
  // The screen still holds iBlock as true, so this tap asks for an unblock that the service no
  // longer accepts.
  act(*screen, &ProfileLarge::toggleBlock);
  ASSERT_FALSE(app.events.empty());
  EXPECT_NE(app.events.front().find("You are not blocking this user."), std::string::npos);
  // The flag stays with what the screen last had confirmed, even though the service has already
  // dropped the block.
  EXPECT_TRUE(screen->iBlock());
  EXPECT_EQ(screen->doBlock->text(), "UnBlock");
  // A confirmed unblock would have stored the contact again, as in the first test, so the empty
  // table shows that the refusal wrote nothing.
  EXPECT_EQ(friendRows(), "");
}

TEST_F(ProfileRelationshipTest, ATapWhileTheCheckRunsIsLost) {
  // With a user object handed in, the request running after present is the friendship check and
  // not a fetch of the user.
  auto user = userWithoutID(other());
  auto screen = ProfileLarge::createWithUserObject(user, {});
  present(screen);
  ASSERT_TRUE(screen->isBusy());
  EXPECT_EQ(screen->followchecking->text(), "checking friendship...");
  EXPECT_TRUE(screen->checkingFriendship->isAnimating());
  // The actions are called directly while the screen is busy. The get() is needed because
  // shared_ptr has no ->* operator.
  for (auto action : {&ProfileLarge::toggleFollow, &ProfileLarge::toggleBlock, &ProfileLarge::doReportSpam}) {
    (screen.get()->*action)();
  }
  EXPECT_FALSE(screen->doBlock->isHidden());
  EXPECT_FALSE(screen->doSpam->isHidden());
  settle(*screen);
  // Only the block and report flags are tested: the follow flag comes from the check and depends
  // on the service's data.
  EXPECT_FALSE(screen->iBlock());
  EXPECT_FALSE(screen->reported());
  EXPECT_EQ(screen->doBlock->text(), "Block @" + other());
  EXPECT_EQ(friendRows(), "");
}

TEST_F(ProfileRelationshipTest, AUserWithoutAnIDTakesItFromTheReply) {
  auto screen = openUnfollowed(other());
  // The real ID, learned from a fetched user, to compare with what the ID-less user picks up
  // later. Opening unfollowed also makes sure that the later tap follows and does not unfollow.
  long long id = screen->thisUser()->idValue();
  root->dismissModalViewControllerAnimated(false);
  // Rows of other users stored without an ID stay whatever happens.
  app.dbHandler().storeContact(*userWithoutID("zz_noid"), me());

  auto opened = ProfileLarge::createWithUserObject(userWithoutID(other()), {});
  present(opened);
  settle(*opened);
  act(*opened, &ProfileLarge::toggleFollow);
  EXPECT_EQ(opened->thisUser()->idValue(), id);
  // The followed user is stored under the ID from the reply, not under 0. The other ID-less row
  // keeps its place beside it.
  EXPECT_EQ(friendRows(), other() + ":" + std::to_string(id) + "\nzz_noid:0");

  // A confirmation that names no ID removes nothing while the ID is unknown.
  auto unknown = ProfileLarge::createWithUserObject(userWithoutID("zz_noid"), {});
  present(unknown);
  settle(*unknown);
  // Has no target and no callback: it only fills the client parameter of the reply handlers, which
  // are called by hand here.
  TwitterClient client(std::weak_ptr<void>(), nullptr);
  // This reply has no "id" key, and the report's reply below has one that is null. Both must leave
  // the ID unknown, and the flags still change.
  unknown->blockDidUpdate(client, std::make_shared<Value>(Dictionary{{"screen_name", "zz_noid"}}));
  EXPECT_TRUE(unknown->iBlock());
  unknown->reportSpamSent(client, std::make_shared<Value>(Dictionary{{"id", nullptr}}));
  EXPECT_TRUE(unknown->reported());
  // A delete by the unknown ID, which reads as 0, would have taken the "zz_noid:0" row.
  EXPECT_EQ(friendRows(), other() + ":" + std::to_string(id) + "\nzz_noid:0");
}

// Feeds replies that are not dictionaries straight to the four handlers: a null pointer, a text
// and an array. None of them may count as a confirmation, although no error is set on the client.
TEST_F(ProfileRelationshipTest, UnusableRepliesChangeNothing) {
  auto screen = openUnfollowed(other());
  struct Case {
    const char* label;
    TwitterClient::Result reply;
  };
  const Case cases[] = {
      {"nothing", nullptr},
      {"a text", std::make_shared<Value>("ok")},
      {"an array", std::make_shared<Value>(platform::foundation::Array{})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TwitterClient client(std::weak_ptr<void>(), nullptr);
    screen->friendshipUpdated(client, c.reply);
    screen->blockDidUpdate(client, c.reply);
    screen->reportSpamSent(client, c.reply);
    screen->relationshipDidCheck(client, c.reply);
    EXPECT_FALSE(screen->iFollow());
    EXPECT_FALSE(screen->iBlock());
    EXPECT_FALSE(screen->reported());
    EXPECT_EQ(screen->following->text(), "Follow @" + other());
    EXPECT_EQ(screen->doBlock->text(), "Block @" + other());
    EXPECT_EQ(friendRows(), "");
  }
  // An empty relationship reads as neither following.
  TwitterClient client(std::weak_ptr<void>(), nullptr);
  // Unlike the cases above, this reply is a usable dictionary. Its missing flags read as false, so
  // the caption must change to the "does not follow" text.
  screen->relationshipDidCheck(client, std::make_shared<Value>(Dictionary{{"relationship", Dictionary{}}}));
  EXPECT_EQ(screen->followchecking->text(), "@" + other() + " does not follow you.");
}

}  // namespace
}  // namespace veltrin::testing
