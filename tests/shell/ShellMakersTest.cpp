// Every maker of the shell, real makers installed: the screen class it gives, how many navigation
// controllers stand around it (one at most), the presentation style it is shown in and its delegate.
#include <functional>
#include <optional>
#include <typeindex>

#include "Classes/compose/ComposeView.h"
#include "Classes/compose/DraftsViewController.h"
#include "Classes/detail/RepliesViewController.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/profiles/MyProfileLarge.h"
#include "Classes/profiles/ProfileLarge.h"
#include "Classes/search/MapViewController.h"
#include "Classes/search/SearchAppServices.h"
#include "Classes/search/SearchResultsViewController.h"
#include "Classes/services/ImagePreviewViewController.h"
#include "Classes/services/InstaPaperViewController.h"
#include "Classes/services/MiddleImagePreviewer.h"
#include "Classes/services/ReadItLaterViewController.h"
#include "Classes/services/WebViewController.h"
#include "Classes/shell/AccountScreens.h"
#include "Classes/store/PhotoHosts.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/BitLyApiKeyViewController.h"
#include "Classes/shell/FavoritesTabScreen.h"
#include "Classes/shell/HomeTabScreen.h"
#include "Classes/shell/ListsTabScreen.h"
#include "Classes/shell/MentionsTabScreen.h"
#include "Classes/shell/MessagesTabScreen.h"
#include "Classes/shell/ScreenMakers.h"
#include "Classes/shell/SearchTabScreen.h"
#include "Classes/shell/SettingsViewController.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "ShellTestSupport.h"
#include "platform/ui/NavigationController.h"

namespace veltrin::testing {
namespace {

using platform::ui::NavigationController;
using platform::ui::ViewController;
using Screen = ShellScreens::Screen;

// A screen with the navigation controllers around it taken off.
struct Unwrapped {
  // Layers are counted, not just noticed, so a screen wrapped twice gives 2 and fails a row that
  // expects 0 or 1.
  int navigations = 0;
  // Borrowed from the screen that was unwrapped, so it is valid only while the caller holds that
  // screen. Null when the screen was null or the innermost navigation controller holds nothing.
  ViewController* root = nullptr;
};
// Walks inward one navigation controller at a time. A bare screen X gives {0, X}, a navigation
// controller holding X gives {1, X}, and an empty navigation controller gives {1, null}.
Unwrapped unwrap(const Screen& screen) {
  Unwrapped found{0, screen.get()};
  // The pointer form of dynamic_cast gives null for a null pointer and for any other class, so the
  // loop ends at the first controller that is no navigation controller.
  while (auto* navigation = dynamic_cast<NavigationController*>(found.root)) {
    ++found.navigations;
    // The first controller in the list is taken, not the last pushed. An empty list is checked for
    // first, because it has no front to read.
    found.root = navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front().get();
  }
  return found;
}

// Runs the shell with its real makers, one signed-in account and an empty controller presented
// over the tabs, from which screens can be opened.
class ShellMakersTest : public ShellTest {
 protected:
  // The base SetUp comes first because it replaces the current ShellScreens with an empty one,
  // which would drop makers installed earlier. The account and settings are written before
  // launch(), so the launch already finds them.
  void SetUp() override {
    ShellTest::SetUp();
    // Points at port 1 of the loopback address. The last argument makes it replace a value the
    // test process inherited.
    setenv("VELTRIN_SERVICE_HOST", "127.0.0.1:1", 1);
    installScreenMakers(ShellScreens::current());
    AccountScreens::install(ShellScreens::current());
    seedAccounts({"ann"});
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(6, SettingsKeys::refreshMode);
    launch();
    opener = std::make_shared<ViewController>();
    // The opener takes the tab bar controller's modal place for the whole test. A row that needs
    // that place itself has to free it and put the opener back.
    tabs().presentModalViewController(opener, false);
  }
  // The test's own reference to the opener goes first, then the base class ends the application.
  // The variable is unset last, so it still holds while the program terminates.
  void TearDown() override {
    opener.reset();
    ShellTest::TearDown();
    unsetenv("VELTRIN_SERVICE_HOST");
  }
  // What a shell operation presented over the opener.
  Screen presentedBy(const std::function<void()>& operation) {
    // Rows share one opener, so what an earlier row presented is taken down first. Otherwise an
    // operation that presents nothing could hand back the previous row's screen.
    opener->dismissModalViewControllerAnimated(false);
    operation();
    return opener->modalViewController();
  }

  // Owned here through a shared pointer, since the makers are handed only a weak reference to it
  // and the delegate checks compare its address.
  std::shared_ptr<ViewController> opener;
};

// One row of the table: how to get a screen and what must be true of it. The loop at the end of
// the test applies the same checks to each row.
struct MakerCase {
  // Used as the trace label, so a failure names its row.
  const char* maker;
  // Called from the loop, not while the table is built, so each screen is made after the previous
  // row's checks have run.
  std::function<Screen()> make;
  // Compared for the exact class: a subclass of the expected screen fails too.
  std::type_index screen;
  int navigations;                         // 0 bare, 1 inside one navigation controller
  // Left empty, the style is not checked at all; it does not mean a default style is expected.
  std::optional<int> style;                // the presentation style it carries, where it is set
  std::function<void(ViewController&)> delegate;  // checks the delegate of the screen itself
};

// All rows run in turn against one launched shell, so a row must leave the opener presented and
// must not count on a fresh state.
TEST_F(ShellMakersTest, EveryMakerGivesItsScreenOnceWrappedWithItsStyleAndDelegate) {
  ShellScreens& screens = ShellScreens::current();
  TimelineAppServices& timeline = *TimelineAppServices::getDelegate();
  DetailAppServices& detail = *DetailAppServices::getDelegate();
  SearchAppServices& search = *SearchAppServices::getDelegate();
  // One shared status serves several rows, which lets the conversation check compare pointers and
  // so tell this object from an equal copy.
  auto status = std::make_shared<MyStatus>(serviceStatus(9, "hi", "carol"));
  // A record with only a username, never stored as an account. The profile checks look for this
  // very object.
  auto carol = std::make_shared<UserAccount>();
  carol->setUsername(DecodedText("carol"));
  // The account seeded in SetUp, needed by the own-profile rows. Without it the test stops before
  // the table is built.
  auto ann = delegate->activeUser();
  ASSERT_TRUE(ann);
  std::vector<std::shared_ptr<MyStatus>> chosen;
  auto chooser = [&chosen](const std::shared_ptr<MyStatus>& s) { chosen.push_back(s); };
  // The shell names an opener by its own weak reference.
  std::weak_ptr<void> openerRef = opener->weak_from_this();
  // The address is read through the same weak_ptr<void> the makers receive, so both sides of the
  // comparison name the same part of the object. It stays valid after the temporary lock because
  // the fixture owns the opener.
  void* openerAddress = openerRef.lock().get();
  void* shellAddress = static_cast<void*>(delegate.get());

  auto noDelegate = std::function<void(ViewController&)>();
  auto profileOfCarol = [&](ViewController& s) {
    // Casting a reference throws std::bad_cast when the screen has another class, so the checks
    // below never run on the wrong screen.
    auto& profile = dynamic_cast<ProfileLarge&>(s);
    EXPECT_EQ(profile.thisUser(), carol) << "shown from the record, not fetched by name";
    EXPECT_EQ(profile.delegate(), openerAddress);
  };
  // Plays the part of a choice made in the conversation: it calls the screen's delegate directly
  // and expects the callback given to the maker to run once, before the call returns.
  auto conversationTellsTheOpener = [&](ViewController& s) {
    auto& conversation = dynamic_cast<RepliesViewController&>(s);
    ASSERT_NE(conversation.delegate(), nullptr);
    // Two rows use this check and share the list. Without clearing, the first leaves one entry and
    // the second would count 2 instead of 1.
    chosen.clear();
    conversation.delegate()->setThreadStatus(status);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], status);
  };
  constexpr int kFormSheet = ViewController::FormSheet;
  constexpr int kPageSheet = ViewController::PageSheet;

  // The lambdas capture the locals above by reference, so the table is usable only inside this
  // test body. In each row, {} in the fifth place leaves the style unchecked.
  const MakerCase cases[] = {
      {"tab 0", [&] { return screens.makeTab(0); }, typeid(HomeTabScreen), 0, {}, noDelegate},
      {"tab 1", [&] { return screens.makeTab(1); }, typeid(MentionsTabScreen), 0, {}, noDelegate},
      {"tab 2", [&] { return screens.makeTab(2); }, typeid(MessagesTabScreen), 0, {}, noDelegate},
      {"tab 3", [&] { return screens.makeTab(3); }, typeid(SearchTabScreen), 0, {}, noDelegate},
      {"tab 4", [&] { return screens.makeTab(4); }, typeid(ListsTabScreen), 0, {}, noDelegate},
      {"tab 5", [&] { return screens.makeTab(5); }, typeid(FavoritesTabScreen), 0, {}, noDelegate},
      {"composer", [&] { return screens.makeComposer("hi"); }, typeid(ComposeView), 0, kPageSheet, noDelegate},
      {"drafts", [&] { return screens.makeDrafts(); }, typeid(DraftsViewController), 1, {}, noDelegate},
      {"accounts", [&] { return screens.makeAccounts(); }, typeid(AccountsViewController), 0, {}, noDelegate},
      {"settings", [&] { return screens.makeSettings(); }, typeid(SettingsViewController), 0, {}, noDelegate},
      {"web view", [&] { return screens.makeWebView("http://a.test"); }, typeid(WebViewController), 0, {}, noDelegate},
      {"middle image previewer", [&] { return screens.makeMiddleImagePreviewer("http://p.test/1", delegate); },
       typeid(MiddleImagePreviewer), 0, {},
       [&](ViewController& s) { EXPECT_EQ(dynamic_cast<MiddleImagePreviewer&>(s).delegate(), shellAddress); }},
      {"profile by name", [&] { return screens.makeProfileLarge("carol"); }, typeid(ProfileLarge), 0, {},
       [](ViewController& s) { EXPECT_EQ(dynamic_cast<ProfileLarge&>(s).theUserName(), "carol"); }},
      {"profile of a user", [&] { return screens.makeProfileOfUser(carol, openerRef); }, typeid(ProfileLarge), 0, {},
       profileOfCarol},
      {"own profile", [&] { return screens.makeMyProfileLarge(ann); }, typeid(MyProfileLarge), 0, {}, noDelegate},
      {"Instapaper login", [&] { return screens.makeInstaPaperLogin(); }, typeid(InstaPaperViewController), 0, {},
       noDelegate},
      {"Read It Later login", [&] { return screens.makeReadItLaterLogin(); }, typeid(ReadItLaterViewController), 0,
       {}, noDelegate},
      {"bit.ly key", [&] { return screens.makeBitLyApiKey(); }, typeid(BitLyApiKeyViewController), 0, {}, noDelegate},
      {"tweet detail", [&] { return screens.makeTweetDetail(status); }, typeid(TweetViewController), 1, {}, noDelegate},
      {"conversation", [&] { return screens.makeConversation(status, [&](const auto& s) { chooser(std::dynamic_pointer_cast<MyStatus>(s)); }); },
       typeid(RepliesViewController), 0, {}, conversationTellsTheOpener},
      {"status composer", [&] { return screens.makeStatusComposer(status, DetailAppServices::ComposeMode::ReplyAll); },
       typeid(ComposeView), 0, {}, noDelegate},
      {"message composer", [&] { return screens.makeDirectMessageComposer("carol", [] {}); }, typeid(ComposeView), 0,
       kPageSheet, [](ViewController& s) { EXPECT_TRUE(dynamic_cast<ComposeView&>(s).delegate().lock()); }},
      {"search results", [&] { return screens.makeSearchResults("#tag"); }, typeid(SearchResultsViewController), 0, {},
       noDelegate},
      {"nearby map", [&] { return screens.makeNearbyMap("1.5,2.5"); }, typeid(MapViewController), 0, {},
       noDelegate},
      // The timeline panes' makers; the panes present what they get.
      {"pane map", [&] { return timeline.makeMap("1.5,2.5"); }, typeid(MapViewController), 0, {}, noDelegate},
      {"pane photo", [&] { return timeline.makeImagePreview("http://p.test/2", [](const auto*) {}); },
       typeid(ImagePreviewViewController), 0, {},
       [](ViewController& s) { EXPECT_NE(dynamic_cast<ImagePreviewViewController&>(s).delegate(), nullptr); }},
      {"pane conversation", [&] { return timeline.makeConversation(status, chooser); }, typeid(RepliesViewController),
       0, {}, conversationTellsTheOpener},
      {"pane author", [&] { return timeline.makeProfile(carol, openerRef); }, typeid(ProfileLarge), 0, {},
       profileOfCarol},
      {"pane profile link", [&] { return timeline.makeProfileNamed("carol"); }, typeid(ProfileLarge), 0, {},
       noDelegate},
      {"pane own profile", [&] { return timeline.makeMyProfile(ann); }, typeid(MyProfileLarge), 0, {}, noDelegate},
      {"pane browser", [&] { return timeline.makeBrowser("http://a.test"); }, typeid(WebViewController), 0, {},
       noDelegate},
      {"pane composer", [&] { return timeline.makeComposer(ComposeKind::ReplyAll, status, *opener); }, typeid(ComposeView), 0,
       {}, noDelegate},
      // The detail screen pushes these on its own navigation controller.
      {"detail map", [&] { return detail.makeMap("1.5,2.5"); }, typeid(MapViewController), 0, {}, noDelegate},
      {"detail author", [&] { return detail.makeProfileOfUser(carol, openerRef); }, typeid(ProfileLarge), 0, {},
       profileOfCarol},
      // What the shell presents itself.
      {"row avatar", [&] { return presentedBy([&] { timeline.openProfile(*opener, carol, false); }); },
       typeid(ProfileLarge), 1, kFormSheet, profileOfCarol},
      {"own avatar", [&] { return presentedBy([&] { timeline.openProfile(*opener, ann, true); }); },
       typeid(MyProfileLarge), 1, kFormSheet, noDelegate},
      {"Find User", [&] { return presentedBy([&] { search.openUserProfile(*opener, carol); }); }, typeid(ProfileLarge),
       1, kFormSheet, profileOfCarol},
      {"photo link", [&] {
         // This row looks for the screen on the tab bar controller, not on the opener, so the
         // opener is dismissed first to free that place.
         tabs().dismissModalViewControllerAnimated(false);
         delegate->showURL(std::string(PhotoHosts::prefix(PhotoHosts::TwitPic)) + "/abc", 0);
         // The shared pointer keeps the screen alive after the dismissal below, so the loop can
         // still examine it.
         auto shown = tabs().modalViewController();
         tabs().dismissModalViewControllerAnimated(false);
         // Puts the opener back as SetUp left it, so a row added after this one can still use
         // presentedBy.
         tabs().presentModalViewController(opener, false);
         return shown;
       },
       typeid(MiddleImagePreviewer), 1, kFormSheet,
       [&](ViewController& s) { EXPECT_EQ(dynamic_cast<MiddleImagePreviewer&>(s).delegate(), shellAddress); }},
  };
  for (const MakerCase& c : cases) {
    SCOPED_TRACE(c.maker);
    // Held for the whole iteration, because the unwrapped root is only a borrowed pointer into it.
    Screen screen = c.make();
    ASSERT_TRUE(screen);
    Unwrapped found = unwrap(screen);
    EXPECT_EQ(found.navigations, c.navigations);
    // Must stop the test here: typeid on a dereferenced null pointer throws std::bad_typeid.
    ASSERT_NE(found.root, nullptr);
    EXPECT_EQ(std::type_index(typeid(*found.root)), c.screen);
    // The style is read from the outermost controller, the one that gets presented. For "row
    // avatar" that is the navigation controller, while the class and delegate checks look at the
    // ProfileLarge inside it.
    if (c.style) {
      EXPECT_EQ(screen->modalPresentationStyle(), *c.style);
    }
    // Calling an empty std::function throws, so rows with noDelegate are passed over.
    if (c.delegate) c.delegate(*found.root);
  }
}

}  // namespace
}  // namespace veltrin::testing
