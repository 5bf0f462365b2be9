// What a person sees and reaches on the profile screens: captions on the counts and on every wide button,
// a sheet that scrolls to its last buttons, a web address that reads on either theme's background, the
// navigation bar's tint by theme, the editor from the toolbar of either own profile, and the editor's
// turning, status bar and memory warnings.
#include <algorithm>
#include <cmath>

#include "Classes/profiles/EditProfileViewController.h"
#include "Classes/profiles/MyProfileLarge.h"
#include "Classes/profiles/MyProfileViewController.h"
#include "Classes/profiles/ProfileLarge.h"
#include "Classes/profiles/ProfileViewController.h"
#include "Classes/profiles/ShowEditProfileViewController.h"
#include "Classes/services/ImagePreviewViewController.h"
#include "ProfileTestSupport.h"
#include "platform/display/ViewRenderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TestDriver.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Value;
using platform::graphics::Color;
using platform::ui::Button;
using platform::ui::ControllerTestDriver;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::TestDriver;

std::shared_ptr<UserAccount> makeUser(const std::string& name, std::string site) {
  return std::make_shared<UserAccount>(Value(), name, name + " Person", "http://127.0.0.1:1/" + name + "_normal.png",
                                       "a bio", site, platform::graphics::Image(), DecodedText(), 0, DecodedText(),
                                       "Lisbon", 11, 12, 13, 14, "Mon Jan 01 00:00:00 +0000 2007", 0);
}

// Every shown label within `content` (on it or on one of its buttons) with its frame in `content`.
std::vector<std::pair<std::shared_ptr<Label>, Rect>> labelsIn(const platform::ui::View& content) {
  std::vector<std::pair<std::shared_ptr<Label>, Rect>> found;
  // A work list that grows while it is walked, which is why the loop below goes by index: an
  // iterator would not survive push_back. The plain pointers stay good because the view tree owns
  // the views.
  std::vector<const platform::ui::View*> pending{&content};
  for (std::size_t i = 0; i < pending.size(); ++i) {
    for (const auto& view : pending[i]->subviews()) {
      // A hidden view is not queued either, so labels inside it are left out even when they are
      // not hidden themselves.
      if (view->isHidden()) continue;
      if (auto label = std::dynamic_pointer_cast<Label>(view))
        found.emplace_back(label, label->convertRectToView(label->bounds(), &content));
      pending.push_back(view.get());
    }
  }
  return found;
}

// The text of the label drawn over the middle of `frame` in `content`, or "<none>".
std::string captionOver(const platform::ui::View& content, const Rect& frame) {
  for (const auto& [label, at] : labelsIn(content)) {
    if (label->text().empty()) continue;
    // The label must lie within the frame from side to side, but only its middle has to do so in
    // height. For a frame 100 wide and 40 high at the origin, a label from x 10 to 90 with its
    // middle at y 20 counts, while one from x 10 to 110 does not. The first match wins.
    if (at.midY() >= frame.minY() && at.midY() <= frame.maxY() && at.minX() >= frame.minX() && at.maxX() <= frame.maxX())
      return label->text();
  }
  // A text no button uses, so a failed comparison shows clearly that nothing was found.
  return "<none>";
}

// The texts of every label drawn over `frame` in `content`.
std::vector<std::string> textsOver(const platform::ui::View& content, const Rect& frame) {
  std::vector<std::string> texts;
  for (const auto& [label, at] : labelsIn(content)) {
    // Looser than captionOver(): the middle alone decides in both directions, so a caption wider
    // than its button still counts.
    if (at.midY() >= frame.minY() && at.midY() <= frame.maxY() && at.midX() >= frame.minX() && at.midX() <= frame.maxX())
      texts.push_back(label->text());
  }
  return texts;
}

// Relative luminance of an sRGB colour: each channel is made linear and then weighted. The weights
// add up to 1, so black gives 0 and white gives 1.
double luminance(const Color& c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redComponent()) + 0.7152 * channel(c.greenComponent()) + 0.0722 * channel(c.blueComponent());
}

// Dividing the lighter by the darker makes the order of the arguments irrelevant. The 0.05 keeps
// black from dividing by zero, so the result runs from 1 for equal colours to 1.05 / 0.05 = 21 for
// black and white.
double contrast(const Color& a, const Color& b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class ProfileLookTest : public ProfileScreenTest {
 protected:
  // A template because the tests pass screens of different types, and isBusy() is all it needs
  // from them.
  template <typename Screen>
  void settle(Screen& screen) {
    EXPECT_TRUE(clock.runUntil([&] { return !screen.isBusy(); }, 30)) << "a request did not end";
  }
};

TEST_F(ProfileLookTest, TheOwnProfilesButtonsAllReadAndTheLastIsReachedByScrolling) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    app.theme = theme;
    auto screen = MyProfileLarge::createWithUserObject(makeUser(me(), ""));
    present(screen);
    settle(*screen);
    // The buttons tested are placed in this view, so their frames can be compared with label
    // positions worked out in it.
    const auto& content = *screen->hiddenView;
    const std::string n = screen->thisUser()->username().text();
    const std::pair<std::shared_ptr<Button>, std::string> buttons[] = {
        {screen->userlists, n + "'s Lists"},           {screen->listsFollowingUser, "Lists following " + n},
        {screen->listUserFollows, "Lists " + n + " follows"}, {screen->ret1, "Retweets by Me"},
        {screen->ret2, "My Tweets, Retweeted"},         {screen->ret3, "Retweets by Others"},
        {screen->nList, "Create a List"}};
    const Color readable = Color::fromWhite(theme == 1 ? 0.4 : 0.9);
    for (const auto& [button, caption] : buttons) {
      // The caption is found by its position, so one that exists but is drawn elsewhere fails.
      EXPECT_EQ(captionOver(content, button->frame()), caption);
      EXPECT_FALSE(button->imageForState(0).isNull());
    }
    for (const auto& label : screen->captions) EXPECT_EQ(label->textColor(), readable) << label->text();
    // Each count has its caption under it, on the counts strip.
    const std::pair<std::shared_ptr<Button>, std::string> counts[] = {
        {screen->followingnumberbutton, "following"}, {screen->followers, "followers"}, {screen->tweets, "tweets"},
        {screen->favorites, "favorites"}, {screen->mentions, "mentions"}};
    for (const auto& [button, caption] : counts) {
      // More than one label can lie over a count, so the caption is looked for among them and not
      // expected to be the first.
      const auto texts = textsOver(content, button->frame());
      EXPECT_NE(std::find(texts.begin(), texts.end(), caption), texts.end()) << caption;
    }

    // The sheet is shorter than the layout: the last button lies under the toolbar until scrolled to.
    app.screensMade.clear();
    EXPECT_FALSE(ControlFinder::byAccessibilityLabel(*window, "Create a List").tap());
    EXPECT_TRUE(app.screensMade.empty());
    // The details scroll with the names in the sheet's content.
    auto* scroller = dynamic_cast<platform::ui::ScrollView*>(screen->hiddenView->superview());
    // The details must sit directly in a scrolling view; without one the last buttons could not be
    // reached.
    ASSERT_NE(scroller, nullptr);
    scrollToTheEnd(*scroller);
    // The same lookup and tap as before now works, so scrolling is what made the difference.
    EXPECT_TRUE(ControlFinder::byAccessibilityLabel(*window, "Create a List").tap());
    EXPECT_EQ(app.screensMade, std::vector<std::string>{"create list"});
    root->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(ProfileLookTest, AnotherUsersBlockAndSpamAreReachedByScrolling) {
  auto screen = ProfileLarge::createWithUserObject(makeUser(other(), ""), {});
  present(screen);
  // The screen has to be idle here, or the busy check after the failed tap would say nothing about
  // the tap.
  settle(*screen);  // the friendship check
  EXPECT_EQ(captionOver(*screen->hiddenView, screen->listMemberships->frame()), "Lists Memberships");
  EXPECT_FALSE(ControlFinder::byAccessibilityLabel(*window, "Report as spam").tap());
  EXPECT_FALSE(screen->isBusy()) << "a button under the toolbar took the tap";
  auto* scroller = dynamic_cast<platform::ui::ScrollView*>(screen->hiddenView->superview());
  ASSERT_NE(scroller, nullptr);
  scrollToTheEnd(*scroller);
  EXPECT_TRUE(ControlFinder::byAccessibilityLabel(*window, "Report as spam").tap());
  EXPECT_TRUE(screen->isBusy());
  settle(*screen);
  EXPECT_TRUE(screen->reported());
  // Done at the same scroll position, which shows that both buttons are in reach at the end of the
  // content. The report must have ended first, so that the busy state below belongs to the block.
  EXPECT_TRUE(ControlFinder::byAccessibilityLabel(*window, "Block").tap());
  EXPECT_TRUE(screen->isBusy());
  settle(*screen);
  EXPECT_TRUE(screen->iBlock());
}

// A profile screen of one form, for another user or for oneself.
template <typename Form>
struct Opening {
  const char* label;
  // Makes a new screen at each call and returns it as the common base, so one loop can run through
  // both kinds.
  std::function<std::shared_ptr<Form>()> open;
};

TEST_F(ProfileLookTest, TheWideButtonsHoldTheirPicturesAndTheAvatarOpensItsViewer) {
  const Opening<ProfileScreen> cases[] = {
      {"another user", [&] { return std::shared_ptr<ProfileScreen>(ProfileLarge::createWithUserObject(makeUser(other(), ""), {})); }},
      {"own", [&] { return std::shared_ptr<ProfileScreen>(MyProfileLarge::createWithUserObject(makeUser(me(), ""))); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto screen = c.open();
    auto navigation = present(screen);
    settle(*screen);
    const auto& content = *screen->hiddenView;
    // Counts the buttons examined, so that the loop cannot pass by finding none.
    int wide = 0;
    for (const auto& view : content.subviews()) {
      auto button = std::dynamic_pointer_cast<Button>(view);
      // Leaves out views that are not buttons, and buttons without a picture or out of sight.
      if (!button || button->imageForState(0).isNull() || button->isHidden()) continue;
      ++wide;
      // The bar picture is drawn inside its button, not hanging over its neighbours.
      const Rect picture = button->imageView()->frame();
      // The picture's frame is in the button's own coordinates, so it must lie between 0 and the
      // button's width.
      EXPECT_GE(picture.minX(), 0) << button->accessibilityLabel();
      EXPECT_LE(picture.maxX(), button->bounds().width()) << button->accessibilityLabel();
    }
    EXPECT_GT(wide, 0);
    // Only another user's screen has the block and report buttons, so the own profile skips this
    // part. Inside this block the variable hides the fixture's other().
    if (auto other = std::dynamic_pointer_cast<ProfileLarge>(screen)) {
      const std::string n = other->thisUser()->username().text();
      EXPECT_EQ(captionOver(content, other->blockUser->frame()), "Block @" + n);
      EXPECT_EQ(captionOver(content, other->reportUserSpam->frame()), "Report @" + n + " as spam");
    }
    // A finger on the avatar picture reaches the avatar's button above it.
    const Rect avatar = screen->innerImage->convertRectToView(screen->innerImage->bounds(), nullptr);
    // A tap at a point in the window goes through hit testing, so a view lying in the way would
    // show up, as it would not if the button were called directly.
    TestDriver::tapAt(*window, {avatar.midX(), avatar.midY()});
    EXPECT_NE(std::dynamic_pointer_cast<ImagePreviewViewController>(navigation->topViewController()), nullptr);
    root->dismissModalViewControllerAnimated(false);
  }
}

// Measures the drawn pixels and not the frames, so that a grid painted off its place is caught
// even when its cell is right.
TEST_F(ProfileLookTest, TheTableFormsDrawTheirCountsGridInTheMiddleOfItsRow) {
  const Opening<ProfileTableScreen> cases[] = {
      {"another user", [&] { return std::shared_ptr<ProfileTableScreen>(ProfileViewController::createWithUserObject(makeUser(other(), ""), {})); }},
      {"own", [&] { return std::shared_ptr<ProfileTableScreen>(MyProfileViewController::createWithUserObject(makeUser(me(), ""))); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The opened screen is handed straight to the navigation controller and taken back from the
    // top of its stack, typed as the table form.
    auto navigation = present(c.open());
    auto screen = std::dynamic_pointer_cast<ProfileTableScreen>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    settle(*screen);
    auto cell = screen->tableView->cellForRow(platform::ui::IndexPath::forRow(0, 2));
    ASSERT_NE(cell, nullptr);
    const Rect row = cell->convertRectToView(cell->bounds(), navigation->view().get());
    platform::display::ViewRenderer renderer;
    const auto picture = renderer.renderToImage(*navigation->view());
    // Pixels per point, as the loop below counts in points. A picture 640 pixels wide for 320
    // points gives 2, and x = 10 is then read at pixel 20.
    const double scale = picture.pixelWidth() / picture.size().width;
    // The first and last points of the grid's pictures and texts across its two lines, inside the row's
    // drawn border (a grouped row's cell is the rounded row itself).
    double first = row.maxX(), last = row.minX();
    // One scan through each of the grid's two lines, 44 points apart; the grid's extent is taken
    // over both together.
    for (double y : {row.minY() + 22, row.minY() + 66}) {
      for (double x = row.minX() + 1; x < row.maxX() - 1; x += 1) {
        auto p = picture.pixel(int(x * scale), int(y * scale));
        // Looks at the darkest channel: (240, 240, 240) counts as background, while (255, 255,
        // 100) counts as drawn.
        if (std::min({p.r, p.g, p.b}) >= 235) continue;  // the row's own white
        first = std::min(first, x);
        last = std::max(last, x);
      }
    }
    ASSERT_LT(first, last) << "no grid drawn";
    // Compares the gap on the left with the gap on the right. In a row from 0 to 300, a grid from
    // 20 to 280 leaves 20 on both sides; one from 24 to 284 leaves 24 and 16, and fails.
    EXPECT_NEAR(first - row.minX(), row.maxX() - last, 3) << "the grid is drawn off the middle of its row";
    // Being centred is not enough: a grid with its outer columns missing on both sides would pass
    // above but be too narrow here.
    EXPECT_NEAR(last - first, ProfileTableScreen::kCountsGridWidth, 4);
    root->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(ProfileLookTest, TheWebAddressReadsAndTheBarTintFollowsTheTheme) {
  struct Case {
    int theme;
    Color background;  // the view's base colour under the texture
  };
  const Case cases[] = {{0, Color::fromWhite(0.1)}, {1, Color::fromWhite(0.95)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    app.theme = c.theme;
    auto screen = ProfileLarge::createWithUserObject(makeUser(other(), "http://example.com/me"), {});
    // Built by hand and not with present(), because the bar must have its tint before the profile
    // appears in it.
    auto navigation = std::make_shared<platform::ui::NavigationController>(screen);
    navigation->navigationBar()->setTintColor(Color::red());  // as a tinted opener's bar would be
    navigation->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
    root->presentModalViewController(navigation, false);
    settle(*screen);
    EXPECT_FALSE(screen->website->isHidden());
    // Against the light base of 0.95, with a luminance of about 0.89, a text passes at 0.94 / 3 -
    // 0.05, about 0.263, or darker. Against the dark base of 0.1, at about 0.01, it needs about
    // 0.13 or lighter.
    EXPECT_GE(contrast(screen->website->titleColorForState(0), c.background), 3.0);
    EXPECT_GE(contrast(screen->locationName->titleColorForState(0), c.background), 3.0);
    EXPECT_FALSE(screen->userlocation->imageForState(0).isNull());
    // The light theme has to remove the red tint, and the other has to replace it with the app's
    // colour. Leaving the bar alone fails in both.
    if (c.theme == 1) {
      EXPECT_FALSE(navigation->navigationBar()->hasTintColor());
    } else {
      EXPECT_EQ(navigation->navigationBar()->tintColor(), app.navBarTintColor());
    }
    root->dismissModalViewControllerAnimated(false);
  }
}

// The place's text starts beside its pin, as the name and screen name above start at the pin's edge.
TEST_F(ProfileLookTest, TheLocationReadsFromItsPin) {
  // The call goes through this because the new variable already hides the fixture's function
  // within its own initialiser.
  auto other = ProfileLarge::createWithUserObject(makeUser(this->other(), ""), {});
  auto own = MyProfileLarge::createWithUserObject(makeUser(me(), ""));
  for (const std::shared_ptr<ProfileScreen>& screen : std::vector<std::shared_ptr<ProfileScreen>>{other, own}) {
    SCOPED_TRACE(screen->navigationItem()->title());
    present(screen);
    settle(*screen);
    ASSERT_FALSE(screen->locationName->isHidden());
    // The title's frame is set when the button is laid out, so layout has to run before the
    // positions are read.
    TestDriver::layoutAndDisplayWindows();
    const Rect pin = screen->userlocation->convertRectToView(screen->userlocation->bounds(), nullptr);
    auto title = screen->locationName->titleLabel();
    ASSERT_FALSE(title->text().empty());
    const Rect text = title->convertRectToView(title->bounds(), nullptr);
    // Together with the next line this allows a gap of 0 to 8 points: with the pin ending at 40, a
    // text starting at 44 passes and one at 49 does not.
    EXPECT_GE(text.minX(), pin.maxX());
    EXPECT_LE(text.minX() - pin.maxX(), 8) << "the place sits apart from its pin";
    // The name above and the pin share one left edge.
    EXPECT_EQ(screen->name->convertRectToView(screen->name->bounds(), nullptr).minX(), pin.minX());
    root->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(ProfileLookTest, AnotherUsersFormsAsNavigationDelegatesTintInTheDark) {
  struct Case {
    const char* label;
    std::function<std::shared_ptr<ProfileScreen>()> open;
  };
  auto user = makeUser(other(), "");
  const Case cases[] = {
      {"fixed layout", [&] { return std::shared_ptr<ProfileScreen>(ProfileLarge::createWithUserObject(user, {})); }},
      {"table", [&] { return std::shared_ptr<ProfileScreen>(ProfileViewController::createWithUserObject(user, {})); }},
  };
  for (const Case& c : cases) {
    for (int theme : {0, 1}) {
      SCOPED_TRACE(std::string(c.label) + " " + std::to_string(theme));
      app.theme = theme;
      auto screen = c.open();
      auto navigation = present(screen);
      settle(*screen);
      // The bar style and both tints start at values the profile would not choose, so a change by
      // the delegate can be told from no change.
      navigation->toolbar()->setBarStyle(platform::ui::Toolbar::Black);
      screen->toolB->setTintColor(Color::red());
      navigation->navigationBar()->setTintColor(Color::red());
      navigation->setDelegate(std::dynamic_pointer_cast<platform::ui::NavigationControllerDelegate>(screen));
      // The push is what makes the navigation controller call its delegate, and so the profile's
      // code under test.
      navigation->pushViewController(std::make_shared<platform::ui::ViewController>(), false);
      EXPECT_EQ(navigation->toolbar()->barStyle(), platform::ui::Toolbar::Default);
      // The toolbar's style is reset in both themes, but tints are set in theme 0 only; in theme 1
      // the red must still be there.
      const Color expected = theme == 0 ? app.navBarTintColor() : Color::red();
      EXPECT_EQ(navigation->navigationBar()->tintColor(), expected);
      EXPECT_EQ(screen->toolB->tintColor(), expected);
      root->dismissModalViewControllerAnimated(false);
    }
  }
}

TEST_F(ProfileLookTest, EitherOwnProfileOpensTheEditorFromItsToolbar) {
  struct Case {
    const char* label;
    std::function<std::shared_ptr<platform::ui::ViewController>()> open;
  };
  auto user = makeUser(me(), "");
  const Case cases[] = {
      {"fixed layout", [&] { return std::shared_ptr<platform::ui::ViewController>(MyProfileLarge::createWithUserObject(user)); }},
      {"table", [&] { return std::shared_ptr<platform::ui::ViewController>(MyProfileViewController::createWithUserObject(user)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto screen = c.open();
    auto navigation = present(screen);
    // The screens come as plain view controllers, and settle() needs the profile's isBusy().
    auto* profile = dynamic_cast<ProfileScreen*>(screen.get());
    ASSERT_NE(profile, nullptr);
    // Tapped without waiting first, so the editor must open while the profile's own requests may
    // still be running.
    ASSERT_TRUE(ControlFinder::byTitle(*window, "Edit Profile").tap());
    auto editor = std::dynamic_pointer_cast<ShowEditProfileViewController>(navigation->topViewController());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->tempName(), me() + " Person");
    // The profile lies under the editor and finishes its requests there, before both are
    // dismissed.
    settle(*profile);
    root->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(ProfileLookTest, TheCachedAvatarShowsWithoutATransitionInTheTableForms) {
  auto user = makeUser(me(), "");
  // The key is read back from the user object, so it matches the form of the address the object
  // holds, even if that differs from the one passed in.
  app.images[user->profileImageURL().text()] =
      std::make_shared<const platform::graphics::Image>(platform::graphics::Image::create(48, 48));
  auto table = MyProfileViewController::createWithUserObject(user);
  present(table);
  // Checked before the clock moves: a cached picture has to be there as soon as the screen is.
  EXPECT_FALSE(table->innerImage->image().isNull());
  EXPECT_EQ(table->innerImage->layer().animationForKey("reveal"), nullptr);
  settle(*table);
  root->dismissModalViewControllerAnimated(false);
  // The same user and cached picture in the fixed layout, which does fade its avatar in, so the
  // missing animation above belongs to the table form.
  auto fixed = MyProfileLarge::createWithUserObject(user);
  present(fixed);
  EXPECT_NE(fixed->innerImage->layer().animationForKey("reveal"), nullptr);
  settle(*fixed);
}

TEST_F(ProfileLookTest, TheOneFieldEditorTurnsPurgesAndTheEditorSetsTheStatusBar) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    app.theme = theme;
    auto profile = MyProfileLarge::createWithUserObject(makeUser(me(), ""));
    auto navigation = present(profile);
    ASSERT_TRUE(ControlFinder::byTitle(*window, "Edit Profile").tap());
    auto editor = std::dynamic_pointer_cast<ShowEditProfileViewController>(navigation->topViewController());
    ASSERT_NE(editor, nullptr);
    // The light theme expects style 0 and the other theme style 2, set once the editor is on
    // screen.
    EXPECT_EQ(platform::ui::Application::shared().statusBarStyle(), theme == 1 ? 0 : 2);
    // The first row of section 1 opens the one-field editor for the name.
    ASSERT_TRUE(TestDriver::selectRow(*editor->tableView, platform::ui::IndexPath::forRow(0, 1)));
    auto field = std::dynamic_pointer_cast<EditProfileViewController>(navigation->topViewController());
    ASSERT_NE(field, nullptr);
    settle(*profile);
    root->dismissModalViewControllerAnimated(false);
  }
  // Turning: allowed unless the setting keeps portrait, and recorded program-wide.
  auto field = EditProfileViewController::create({}, "Name", 0);
  // This editor is not presented; its rotation methods are called directly.
  EXPECT_TRUE(field->shouldAutorotateToInterfaceOrientation(3));
  field->willAnimateRotationToInterfaceOrientation(3, 0.3);
  field->willAnimateRotationToInterfaceOrientation(1, 0.3);
  // Orientation 3 is recorded as 1 and orientation 1 as 0, in the order of the turns.
  EXPECT_EQ(app.orientations, (std::vector<int>{1, 0}));
  app.rotate = 1;
  EXPECT_FALSE(field->shouldAutorotateToInterfaceOrientation(3));
  EXPECT_TRUE(field->shouldAutorotateToInterfaceOrientation(1));
  // A memory warning drops the images only the cache holds.
  auto held = std::make_shared<const platform::graphics::Image>(platform::graphics::Image::create(4, 4));
  // This image has two owners, the test and the cache; the next has the cache alone. The warning
  // must therefore drop the second and keep the first, which something still uses.
  app.images["held"] = held;
  app.images["cached"] = std::make_shared<const platform::graphics::Image>(platform::graphics::Image::create(4, 4));
  platform::ui::TestDriver::memoryWarning();
  EXPECT_EQ(app.images.count("held"), 1u);
  EXPECT_EQ(app.images.count("cached"), 0u);
}

}  // namespace
}  // namespace veltrin::testing
