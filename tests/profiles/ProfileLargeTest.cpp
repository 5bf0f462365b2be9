// Another user's profile against the stand-in service: the fill opened by name and by object, the reply
// sheet, mentions, rotation, unloading, hostile users/show replies and the avatar mail.
#include "Classes/profiles/FriendFollowerViewController.h"
#include "Classes/profiles/NarrowTimelineList.h"
#include "Classes/profiles/ProfileLarge.h"
#include "ProfileTestSupport.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Array;
using platform::foundation::Decimal;
using platform::foundation::Dictionary;
using platform::foundation::Value;
using platform::ui::ControllerTestDriver;

std::shared_ptr<UserAccount> makeUser(const std::string& name, long long id, std::string bio, std::string site,
                                      std::string location, int verified) {
  // An id of 0 becomes an empty value, which gives a user object without an id. The picture's
  // address names the local machine, so no outside host is asked for it. Of the four counts, 13 is
  // the one shown as following.
  return std::make_shared<UserAccount>(id ? Value(Decimal{std::to_string(id)}) : Value(), name, name + " Person",
                                       "http://127.0.0.1:1/" + name + "_normal.png", bio, site,
                                       platform::graphics::Image(), DecodedText(), 0, DecodedText(), location, 11,
                                       12, 13, 14, "Mon Jan 01 00:00:00 +0000 2007", verified);
}

// Adds the ways in that the tests share: opening by name until idle, waiting, and passing a
// made-up reply to the screen without the network.
class ProfileLargeTest : public ProfileScreenTest {
 protected:
  // Opened by name and on screen, its users/show and friendship check answered.
  std::shared_ptr<ProfileLarge> openByName(const std::string& name) {
    auto screen = ProfileLarge::createWithUserName(name);
    present(screen);
    // Covers two requests, as the friendship check starts after the user has arrived.
    settle(*screen);
    return screen;
  }
  void settle(ProfileLarge& screen) {
    EXPECT_TRUE(clock.runUntil([&] { return !screen.isBusy(); }, 30)) << "a request did not end";
  }
  // A users/show reply handed to the screen as the client would.
  void answerUserFetch(ProfileLarge& screen, TwitterClient::Result reply, bool hasError = false) {
    // This client sends nothing. It only carries the error flag and text that the screen reads
    // when it handles a reply.
    TwitterClient client(std::weak_ptr<void>(), nullptr);
    client.setHasError(hasError);
    if (hasError) client.setErrorDetail("Forbidden <html>");
    // The handler runs within this call, so the caller can check the screen without moving the
    // clock.
    screen.userInfoFetched(client, std::move(reply));
  }
};

// Looks at the screen twice: before the reply, when only the name it was opened with is known, and
// after the fetch and the friendship check.
TEST_F(ProfileLargeTest, OpenedByNameShowsLoadingThenTheServicesUser) {
  auto screen = ProfileLarge::createWithUserName(other());
  present(screen);
  EXPECT_EQ(screen->name->text(), "Loading...");
  EXPECT_EQ(screen->screenname->text(), "@" + other());
  EXPECT_TRUE(screen->hiddenView->isHidden());
  EXPECT_TRUE(screen->loadingUser->isAnimating());
  EXPECT_TRUE(screen->isBusy());
  // The user's arrival is awaited first, so that a failed fetch ends the test here and not at a
  // null pointer below.
  ASSERT_TRUE(clock.runUntil([&] { return screen->thisUser() != nullptr; }, 30));
  settle(*screen);

  const UserAccount& user = *screen->thisUser();
  EXPECT_EQ(user.username().text(), other());
  EXPECT_GT(user.idValue(), 0);
  EXPECT_FALSE(screen->hiddenView->isHidden());
  EXPECT_FALSE(screen->loadingUser->isAnimating());
  EXPECT_EQ(screen->navigationItem()->title(), other());
  EXPECT_EQ(screen->name->text(), user.name().text());
  // Compared with the fetched user and not with fixed numbers, since the counts are the service's
  // to choose.
  EXPECT_EQ(screen->followingNumber->text(), std::to_string(user.friends()));
  EXPECT_EQ(screen->followerNumer->text(), std::to_string(user.followers()));
  EXPECT_EQ(screen->tweetNumber->text(), std::to_string(user.statusCount()));
  EXPECT_EQ(screen->favNumber->text(), std::to_string(user.favesCount()));
  // The last two captions are easy to swap: one names lists that have this user on them as seen
  // from outside, the other the lists the user follows.
  EXPECT_EQ(screen->l1->text(), other() + "'s Lists");
  EXPECT_EQ(screen->l2->text(), "Lists following " + other());
  EXPECT_EQ(screen->l3->text(), "Lists " + other() + " follows");
  EXPECT_NE(user.profileImageURL().text().find("_bigger"), std::string::npos);
  // The friendship check followed the fetch and wrote both captions.
  EXPECT_FALSE(screen->following->isHidden());
  // Whether the user is followed depends on the service, so this only asks that the interim text
  // has gone. The button's caption is then checked against the screen's own state, "UnFollow @"
  // when it follows and "Follow @" when not.
  EXPECT_NE(screen->followchecking->text(), "checking friendship...");
  EXPECT_EQ(screen->following->text(), (screen->iFollow() ? "UnFollow @" : "Follow @") + other());
  // The details fade in once the fetch has filled them.
  EXPECT_TRUE(screen->hiddenView->layer().animationForKey("reveal") != nullptr);
}

// With a user object the details show straight away, and only the friendship check is still to
// come. Texts that are absent must hide their controls and not leave them empty.
TEST_F(ProfileLargeTest, OpenedByObjectFillsEachFieldAsPresent) {
  struct Case {
    const char* label;
    std::string bio, site, location;
    int verified;
  };
  const Case cases[] = {
      {"all present, verified", "Writes code.", "http://example.org/", "Oslo", 1},
      {"all absent", "", "", "", 0},
      {"verified 2 shows no mark", "b", "", "Rome", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The user has no id here, so the screen has to work from the name.
    auto screen = ProfileLarge::createWithUserObject(makeUser(other(), 0, c.bio, c.site, c.location, c.verified), {});
    present(screen);
    EXPECT_FALSE(screen->hiddenView->isHidden());
    EXPECT_EQ(screen->followchecking->text(), "checking friendship...");
    EXPECT_EQ(screen->bio->text(), c.bio);
    // The button is disabled as well as hidden when there is no address to open.
    EXPECT_EQ(screen->website->isHidden(), c.site.empty());
    EXPECT_EQ(screen->website->isEnabled(), !c.site.empty());
    EXPECT_EQ(screen->website->titleForState(0), c.site);
    EXPECT_EQ(screen->locationName->isHidden(), c.location.empty());
    EXPECT_EQ(screen->userlocation->isHidden(), c.location.empty());
    // Without a place the button is hidden and its title does not matter, so it is not pinned
    // down.
    if (!c.location.empty()) {
      EXPECT_EQ(screen->locationName->titleForState(0), c.location);
    }
    // The mark shows for exactly 1. The case with 2 rules out a test for any non-zero value.
    EXPECT_EQ(screen->verifieduser->isHidden(), c.verified != 1);
    EXPECT_EQ(screen->followingNumber->text(), "13");
    EXPECT_EQ(screen->doBlock->text(), "Block @" + other());
    EXPECT_EQ(screen->doSpam->text(), "Report @" + other() + " as spam");
    // Lets the friendship check finish before the screen goes, so that no request runs on into the
    // next case.
    settle(*screen);
    root->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(ProfileLargeTest, ThemeChoosesGreysAndImages) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    // Set before the screen is made, so that everything it builds sees the same theme.
    app.theme = theme;
    auto screen = ProfileLarge::createWithUserObject(makeUser(other(), 0, "", "", "", 0), {});
    present(screen);
    // The light theme, 1, uses dark greys: 0.4 for the counts and 0.2 for the name. The other
    // theme uses 0.9 for both and is also the one that tints the toolbar.
    double grey = theme == 1 ? 0.4 : 0.9;
    EXPECT_EQ(screen->followingNumber->textColor(), platform::graphics::Color::fromWhite(grey));
    EXPECT_EQ(screen->name->textColor(), platform::graphics::Color::fromWhite(theme == 1 ? 0.2 : 0.9));
    EXPECT_EQ(screen->toolB->hasTintColor(), theme != 1);
    EXPECT_FALSE(screen->statImage->image().isNull());
    EXPECT_FALSE(screen->doIF->imageForState(0).isNull());
    settle(*screen);
    root->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(ProfileLargeTest, ReplySheetPrefillsTheNameAsOpened) {
  const std::string asOpened = other();
  struct Case {
    const char* button;
    std::string made;
  };
  // The public reply ends in a space, so typing goes on after the name, and has an @ before it.
  // The direct message takes the bare name. Cancel must make no screen.
  const Case cases[] = {{"Public Reply", "compose @" + asOpened + " "},
                        {"Direct Message", "message " + asOpened},
                        {"Cancel", ""}};
  auto screen = openByName(asOpened);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Emptied for each button, so that the comparison sees only what that button made.
    app.screensMade.clear();
    ASSERT_TRUE(tapNamed("Reply"));
    ASSERT_TRUE(screen->actionSheet()->isVisible());
    ASSERT_TRUE(ControllerTestDriver::answerSheet(c.button));
    if (c.made.empty()) {
      EXPECT_TRUE(app.screensMade.empty());
      continue;
    }
    ASSERT_EQ(app.screensMade, std::vector<std::string>{c.made});
    // The sheet is presented by the navigation controller and not by the profile itself, and has
    // to be dismissed there too before Reply can be tapped again.
    auto presented = screen->navigationController()->modalViewController();
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->modalPresentationStyle(), platform::ui::ViewController::PageSheet);
    screen->navigationController()->dismissModalViewControllerAnimated(false);
  }
}

// The search screen is made at the first tap and pushed again at the second, so two taps leave a
// single entry in the record.
TEST_F(ProfileLargeTest, MentionsPushesOneKeptSearchScreen) {
  auto screen = openByName(other());
  auto* navigation = screen->navigationController();
  ASSERT_TRUE(tapNamed("mentions"));
  // Holding the first screen keeps it alive, so a newly made one could not sit at the same address
  // and pass for it.
  auto first = navigation->topViewController();
  ASSERT_TRUE(ControllerTestDriver::tapBackButton(*navigation));
  ASSERT_TRUE(tapNamed("mentions"));
  EXPECT_EQ(navigation->topViewController(), first);
  EXPECT_EQ(app.screensMade, std::vector<std::string>{"search @" + other()});
}

// Goes through the buttons that push a screen, stepping back after each so that the next starts
// from the profile.
TEST_F(ProfileLargeTest, NavigationButtonsOpenTheirScreens) {
  auto screen = openByName(other());
  const std::string n = other();
  auto* navigation = screen->navigationController();
  for (const char* count : {"following", "followers"}) {
    SCOPED_TRACE(count);
    ASSERT_TRUE(tapNamed(count));
    auto list = std::dynamic_pointer_cast<FriendFollowerViewController>(navigation->topViewController());
    ASSERT_NE(list, nullptr);
    // Both counts open the same kind of screen, so the title is what shows that the right one of
    // the two was asked for.
    EXPECT_EQ(list->title(), std::string(count) == "followers" ? "Followers" : "Following");
    EXPECT_EQ(list->screenName(), n);
    ASSERT_TRUE(ControllerTestDriver::tapBackButton(*navigation));
  }
  // A new tweets or favourites list per tap, for the shown user.
  for (const char* count : {"tweets", "favorites"}) {
    SCOPED_TRACE(count);
    // The second tap shows that a new list opens after the first has been left.
    for (int tap = 0; tap < 2; ++tap) {
      ASSERT_TRUE(tapNamed(count));
      auto list = std::dynamic_pointer_cast<NarrowTimelineList>(navigation->topViewController());
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(list->title(), std::string(count) == "favorites" ? "Favorites" : "Tweets");
      EXPECT_EQ(list->username(), n);
      // A third owner would mean that the profile keeps the list, which it is not meant to do for
      // these two.
      EXPECT_EQ(list.use_count(), 2);  // the navigation stack and this test
      ASSERT_TRUE(ControllerTestDriver::tapBackButton(*navigation));
    }
  }
  struct Case {
    std::string button;
    std::string made;
  };
  // The number at the end tells the three kinds of list apart: 0 for the user's own, 1 for those
  // the user follows, 2 for those following the user.
  const Case cases[] = {
      {n + "'s Lists", "lists " + n + " 0"},
      {"Lists " + n + " follows", "lists " + n + " 1"},
      {"Lists following " + n, "lists " + n + " 2"},
      {"Lists Memberships", "memberships " + n},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    app.screensMade.clear();
    ASSERT_TRUE(tapNamed(c.button));
    EXPECT_EQ(app.screensMade, std::vector<std::string>{c.made});
    // The profile and the new screen: it was pushed onto the stack, and nothing is left over from
    // the previous case.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    ASSERT_TRUE(ControllerTestDriver::tapBackButton(*navigation));
  }
}

TEST_F(ProfileLargeTest, RotationDismissesTheSheetAndHonoursPortraitOnly) {
  auto screen = openByName(other());
  ASSERT_TRUE(tapNamed("Reply"));
  ASSERT_TRUE(screen->actionSheet()->isVisible());
  // Turning closes the sheet without choosing a button, so no compose or message screen may
  // appear.
  ControllerTestDriver::rotate(3);
  EXPECT_FALSE(screen->actionSheet()->isVisible());
  EXPECT_TRUE(app.screensMade.empty());
  EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(3));
  // With this setting at 1, orientation 3 is refused while orientation 1 is still allowed.
  app.rotate = 1;
  EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(3));
  EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(1));
}

TEST_F(ProfileLargeTest, UnloadedScreenFetchesAgainOnItsNextAppearance) {
  auto screen = openByName(other());
  ASSERT_NE(screen->thisUser(), nullptr);
  auto* navigation = screen->navigationController();
  // The profile has to be covered, because the memory warning is expected to unload the view of a
  // screen that is not on top.
  navigation->pushViewController(std::make_shared<platform::ui::ViewController>(), false);
  ControllerTestDriver::sendMemoryWarning();
  ASSERT_FALSE(screen->isViewLoaded());
  // The user goes with the view, which is what makes the next appearance fetch again.
  EXPECT_EQ(screen->thisUser(), nullptr);
  ASSERT_TRUE(ControllerTestDriver::tapBackButton(*navigation));
  // The screen starts over from the name it was opened with: it shows the loading text and has a
  // request running.
  EXPECT_TRUE(screen->isBusy());
  EXPECT_EQ(screen->name->text(), "Loading...");
  settle(*screen);
  ASSERT_NE(screen->thisUser(), nullptr);
  EXPECT_EQ(screen->screenname->text(), "@" + other());
}

// The first group of replies cannot be turned into a user, so the screen must stay as it was while
// loading. The second group are dictionaries, which must produce a user whatever their members
// hold.
TEST_F(ProfileLargeTest, FailedOrHostileFetchesStayLoading) {
  struct Case {
    const char* label;
    TwitterClient::Result reply;
    bool hasError;
    std::string notice;
  };
  // Every text is null, and the verified value is neither 0 nor 1.
  Dictionary nullMembers{{"id", nullptr}, {"screen_name", nullptr}, {"name", nullptr}, {"description", nullptr},
                         {"url", nullptr}, {"location", nullptr}, {"verified", 2}};
  // Only the first reply comes with an error, and its detail is shown as it stands, markup
  // included. The others are refused without a notice.
  const Case failures[] = {
      {"403 with HTML", nullptr, true, "Forbidden <html>"},
      {"nothing", nullptr, false, ""},
      {"an array", std::make_shared<Value>(Array{Value(1)}), false, ""},
      {"a text", std::make_shared<Value>("users"), false, ""},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.label);
    app.events.clear();
    auto screen = ProfileLarge::createWithUserName("nobody_here");
    present(screen);
    settle(*screen);  // the real fetch of an unknown name is itself refused
    clock.advance(2.0);  // and its notice has gone
    // Drops what the real fetch recorded, so that the next comparison sees only the effect of the
    // reply handed in.
    app.events.clear();
    answerUserFetch(*screen, c.reply, c.hasError);
    EXPECT_EQ(screen->thisUser(), nullptr);
    EXPECT_TRUE(screen->hiddenView->isHidden());
    EXPECT_EQ(screen->name->text(), "Loading...");
    if (!c.notice.empty()) {
      EXPECT_EQ(app.events, std::vector<std::string>{"show " + c.notice});
    } else {
      EXPECT_TRUE(app.events.empty());
    }
    clock.advance(2.0);
    // Holds for the replies without a notice too: a hide is recorded for them although nothing was
    // shown.
    EXPECT_EQ(app.events.back(), "hide");
    root->dismissModalViewControllerAnimated(false);
  }

  // Hostile but usable dictionaries: every member read safely, nothing shown that is not a text.
  std::string longBio;
  while (longBio.size() < 10000) longBio += "see http://a.example/?x=1&y=2 ";
  // The long bio repeats a 30-character piece until it reaches 10000 characters, which takes 334
  // rounds and gives 10020. The counts given as text include one that is not a number.
  const std::pair<const char*, Dictionary> hostile[] = {
      {"null members", nullMembers},
      {"counts as text", Dictionary{{"screen_name", "t"}, {"friends_count", "12"}, {"statuses_count", "x"}}},
      {"long bio", Dictionary{{"screen_name", "t"}, {"description", longBio}, {"verified", 1}}},
      {"empty", Dictionary{}},
  };
  for (const auto& [label, reply] : hostile) {
    SCOPED_TRACE(label);
    auto screen = ProfileLarge::createWithUserName("nobody_here");
    present(screen);
    settle(*screen);
    answerUserFetch(*screen, std::make_shared<Value>(reply));
    // Even the empty dictionary gives a user, in contrast to the array and the plain text above.
    ASSERT_NE(screen->thisUser(), nullptr);
    EXPECT_FALSE(screen->hiddenView->isHidden());
    // None of these replies holds a web address as text, so the button stays hidden for each.
    EXPECT_TRUE(screen->website->isHidden());
    settle(*screen);
    root->dismissModalViewControllerAnimated(false);
  }
}

// Covers both ways for the mail to fail: the composer reports an error, or there is no way to send
// and the composer never opens.
TEST_F(ProfileLargeTest, AvatarMailNeedsAMailSender) {
  // The address has an & in it so that the message body can show the escaping: inside the link it
  // must read &amp;.
  platform::foundation::UserDefaults::standardUserDefaults().setObject(
      platform::foundation::Value("https://product.test/?a=1&b=2"), "ProductWebAddress");
  auto screen = openByName(other());
  platform::graphics::Image picture = platform::graphics::Image::create(8, 8);
  screen->emailPhoto(picture);
  auto mail = std::dynamic_pointer_cast<platform::ui::MailComposeViewController>(screen->modalViewController());
  ASSERT_NE(mail, nullptr);
  EXPECT_EQ(mail->subject(), "Photo via Veltrin");
  ASSERT_EQ(mail->attachments().size(), 1u);
  EXPECT_EQ(mail->attachments()[0].fileName, "TwitterPhoto.jpeg");
  EXPECT_EQ(mail->attachments()[0].mimeType, "image/jpeg");
  EXPECT_EQ(mail->messageBody(), "<br/><p>Sent via <a href=\"https://product.test/?a=1&amp;b=2\">Veltrin</a></p>");
  // The screen treats result 3 as a failure: it closes the composer and puts up its notice, which
  // goes after one second.
  mail->finish(3);
  EXPECT_EQ(screen->modalViewController(), nullptr);
  EXPECT_EQ(app.notice, "Error Sending!");
  clock.advance(1.0);
  EXPECT_EQ(app.notice, "");

  // The notice now comes at once, with no composer presented before it.
  platform::ui::MailComposeViewController::setCanSendMail(false);
  screen->emailPhoto(picture);
  EXPECT_EQ(screen->modalViewController(), nullptr);
  EXPECT_EQ(app.notice, "Error Sending!");
}

// "Error Sending!" keeps to the screen's notice: a failure while another screen's notice is up is
// dropped and closes nothing later; one after the screen's own alert replaces it for its second.
TEST_F(ProfileLargeTest, AFailedMailsNoticeClosesOnlyWhatItShowed) {
  auto screen = openByName(other());
  auto beside = std::make_shared<platform::ui::View>(platform::ui::Rect(0, 0, 300, 300));
  window->addSubview(beside);
  // This notice belongs to the other view, so the profile may neither replace it nor take it down.
  ASSERT_TRUE(app.putUpNotice("Loading", beside.get()));
  app.events.clear();
  screen->mailComposeControllerDidFinishWithResult(*std::make_shared<platform::ui::MailComposeViewController>(), 3,
                                                   std::nullopt);
  // Longer than the second a mail notice stays up, so a hide that the dropped notice had wrongly
  // scheduled would be on record by now.
  clock.advance(1.5);
  EXPECT_EQ(app.events, std::vector<std::string>{"drop Error Sending!"});
  EXPECT_EQ(app.notice, "Loading");
  app.takeDownNotice(beside.get());

  screen->showAlert("User not found");
  // Cleared after the alert went up, so the list below starts with the alert being hidden to make
  // room for the mail's notice.
  app.events.clear();
  screen->mailComposeControllerDidFinishWithResult(*std::make_shared<platform::ui::MailComposeViewController>(), 3,
                                                   std::nullopt);
  EXPECT_EQ(app.notice, "Error Sending!");
  clock.advance(0.9);
  EXPECT_EQ(app.notice, "Error Sending!") << "the alert's timer took the mail's notice down";
  // Adds up to 1.1 seconds, just past the notice's one second, so its own hide has now run.
  clock.advance(0.2);
  EXPECT_EQ(app.events, (std::vector<std::string>{"hide", "show Error Sending!", "hide"}));
  // Time for a timer left over from the alert to run; it must not add a fourth event.
  clock.advance(1.0);
  EXPECT_EQ(app.events.size(), 3u);
}

}  // namespace
}  // namespace veltrin::testing
