// A memory warning takes the composer's view while a full-screen screen covers it. Each request a control
// started answers meanwhile: the answer keeps what it brings without loading the view or touching the
// controls that went, and the view loaded again shows the text, attachments, place and counters the
// person had, with the send or look-up still in flight shown as such until it ends.
#include <gtest/gtest.h>

#include <functional>

#include "Classes/compose/AllContacts.h"
#include "Classes/compose/ComposeView.h"
#include "ComposeServiceTest.h"
#include "ComposeStoreTest.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"
#include "support/controls/ScreenWindow.h"

namespace veltrin::testing {
namespace {

namespace ui = platform::ui;
using platform::graphics::Image;
using Query = ControlFinder::Query;

// The screen the composer is opened from, told when a post went out.
class Opener : public ui::ViewController, public ComposeViewDelegate {
 public:
  // Set back to 0 before each case, so the posting case can wait for exactly 1 as its sign that
  // the post went out.
  int refreshed = 0;
  void refreshContent() override { ++refreshed; }
};

// Adds a row store and a window over the service fixture. The composer is presented from `opener`,
// the window's root, so its dismissal and its word after a post can both be seen from there.
class ComposeUnloadTest : public ComposeServiceTest {
 protected:
  void SetUp() override {
    ComposeServiceTest::SetUp();
    // A fatal failure in the base set-up returns only from that function, so without this check
    // the lines below would go on with a fixture that is half made.
    if (HasFatalFailure()) return;
    store = std::make_unique<DBHandlerUpdate>();
    compose.store = store.get();
    shown = std::make_unique<ScreenWindow>(opener);
  }
  void TearDown() override {
    // The window goes before the store, because compose.store is a bare pointer and the screens in
    // the window may still read through it.
    shown.reset();
    store.reset();
    StandInSuite::TearDown();
  }

  // Opened as the program opens it, over a screen, with `typed` typed after what the mode put in.
  std::shared_ptr<ComposeView> open(std::shared_ptr<ComposeView> composer, const std::string& typed) {
    composer->setDelegate(opener);
    composer->setModalPresentationStyle(ui::ViewController::PageSheet);
    opener->presentModalViewController(composer, false);
    const auto& text = composer->TweetText();
    // The selection counts UTF-16 units, so the length is measured in them. After the reply's
    // "@bob " the cursor stands at 5, and typing "look" gives "@bob look".
    text->setSelectedRange({platform::foundation::text::utf16Length(text->text()), 0});
    EXPECT_TRUE(ui::TestDriver::type(*text, typed));
    return composer;
  }
  std::shared_ptr<ComposeView> reply(const std::string& typed) {
    return open(ComposeView::initWithReplyStatusSingleUser({"bob", "hi", 1}), typed);
  }
  // Goes through the window, so a control is found and tapped where it is drawn instead of being
  // called directly. This needs the composer's view loaded.
  bool tap(const Query& control) { return shown->tap(control); }
  bool composerOpen() const { return opener->modalViewController() != nullptr; }
  // Moves the virtual clock, then runs its loop with a condition that never holds and a limit of
  // 0: the call is for work already due, not for something to wait on.
  void run(double seconds) {
    clock_.advance(seconds);
    clock_.runUntil([] { return false; }, 0);
  }

  std::unique_ptr<DBHandlerUpdate> store;
  std::shared_ptr<Opener> opener = std::make_shared<Opener>();
  std::unique_ptr<ScreenWindow> shown;
};

// Every case goes the same way: start the request, cover the composer, take its view by a memory
// warning, let the answer in before or after the view returns, then compare the new view with the
// row. A row with `closed` ends once the composer is gone and checks what was left behind instead.
TEST_F(ComposeUnloadTest, ALateAnswerKeepsItsWorkAndTheViewLoadedAgainShowsIt) {
  const std::string longLink = "http://example.com/a/rather/long/path/to/somewhere";
  struct Case {
    const char* name;
    // Opens the composer and taps the control whose request answers late.
    std::function<std::shared_ptr<ComposeView>()> start;
    // Runs until the answer is in.
    std::function<bool(ComposeView&)> answer;
    // When true, the view comes back with the request still open, so the disabled send button and
    // the notice are checked before the answer is fed in.
    bool answerAfterReload = false;
    // What the view loaded again shows: the text, the photos, a place, and a request still running.
    std::function<bool(const std::string&)> textIsRight;
    // Used twice: as the expected number of attachments, and as an input to the count of
    // characters left.
    std::size_t photos = 0;
    bool placed = false;
    // Can be true although the answer is in. The shortened link is already in the text while
    // "Shortening" still shows, and only the later run of the clock ends it.
    bool busy = false;
    std::string notice;
    // Instead: the answer closes the composer; what it left behind.
    std::function<void()> closed;
  };
  // Only starts the look-up. No position arrives until placeFound feeds one, which lets the two
  // place cases share this start and differ just in when the answer comes.
  auto locate = [&] {
    auto composer = reply("at the pier");
    EXPECT_TRUE(tap(Query::image("geoTagCompose.png")));
    return composer;
  };
  auto placeFound = [&](ComposeView& composer) {
    ui::ControllerTestDriver::feedLocation(52.5, 13.4);
    // Lets the fed position be handled without moving the clock on, so the look-up cannot end by
    // running out of time instead.
    run(0);
    return composer.isGeoTagged();
  };
  auto atThePier = [](const std::string& text) { return text == "@bob at the pier"; };
  const Case cases[] = {
      {"a place found", locate, placeFound, false, atThePier, 0, true},
      {"a place found after the view came back", locate, placeFound, true, atThePier, 0, true, true, "Locating"},
      {"a link shortened",
       [&] {
         platform::foundation::UserDefaults::standardUserDefaults().setInteger(1, "UrlShorteningService");
         auto composer = reply("see " + longLink);
         EXPECT_TRUE(tap(Query::image("shrinkCompose.png")));
         return composer;
       },
       [&](ComposeView& composer) { return waitFor([&] { return composer.shorteningRequests() == 0; }); },
       false,
       [&](const std::string& text) {
         // The short address is not known beforehand, so the text is held to its fixed start, and
         // the long link must be gone from it.
         return text.rfind("@bob see http", 0) == 0 && text.find(longLink) == std::string::npos;
       },
       0, false, true, "Shortening"},
      {"a photo picked",
       [&] {
         auto composer = reply("look");
         EXPECT_TRUE(tap(Query::image("photosCompose.png")));
         EXPECT_NE(composer->imagepicker(), nullptr);
         return composer;
       },
       [&](ComposeView& composer) {
         // The picker is answered while the composer has no view. The picked image goes to the
         // app's attachment list, which outlives the view, and the reloaded view takes its counter
         // from there.
         composer.imagepicker()->pickImage(Image::create(40, 30));
         return compose.attachedImages().size() == 1;
       },
       false, [](const std::string& text) { return text == "@bob look"; }, 1},
      {"the song sheet answered",
       [&] {
         auto composer = reply("tune");
         EXPECT_TRUE(tap(Query::image("musicCompose.png")));
         return composer;
       },
       [&](ComposeView& composer) {
         // No button is left to show the library from: the sheet's answer opens nothing.
         return ui::ControllerTestDriver::answerSheet("Tweet Song from Library") && !composer.popoverController();
       },
       false, [](const std::string& text) { return text == "@bob tune"; }},
      {"a friend picked",
       [&] {
         // Cursor 0 marks the friends list as complete, as storeFriends does in the store fixture,
         // which this class does not inherit. The picker can then show the stored row as it is.
         platform::foundation::UserDefaults::standardUserDefaults().setInteger(0, AllContacts::cursorKey(compose.username));
         store->storeContact(storedFriend("carla"), compose.username);
         auto composer = reply("meet ");
         EXPECT_TRUE(tap(Query::image("contactsCompose.png")));
         return composer;
       },
       [&](ComposeView& composer) {
         // The popover holds a navigation controller with the contacts list on top. Carla is the
         // one friend stored, so row 0 is hers, and picking it adds "@carla " with a closing
         // space.
         auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(composer.popoverController()->contentViewController());
         auto picker = std::dynamic_pointer_cast<AllContacts>(navigation->topViewController());
         return ui::TestDriver::selectRow(*picker->tableView(), {0, 0});
       },
       false, [](const std::string& text) { return text == "@bob meet @carla "; }},
      {"a photo uploaded, the next refused",
       [&] {
         compose.imageHost = 0;
         // The second image is empty, so the first upload succeeds and the second is refused. The
         // text then has one link, one attachment stays for another try, and the error is the
         // notice expected after the reload.
         compose.attachedImages() = {Image::create(24, 16), Image()};
         auto composer = reply("two photos");
         EXPECT_TRUE(tap(Query::title("Send")));
         return composer;
       },
       [&](ComposeView& composer) {
         // Both conditions are needed: the list could be down to one image while the second upload
         // is still running.
         return waitFor([&] { return !composer.uploading() && compose.attachedImages().size() == 1; });
       },
       false, [](const std::string& text) { return text.rfind("@bob two photos http", 0) == 0 && text.find("/yfrog/") != std::string::npos; },
       1, false, false, "YFROG Error"},
      {"a photo uploaded and the tweet posted",
       [&] {
         compose.imageHost = 1;
         compose.attachedImages() = {Image::create(24, 16)};
         auto composer = open(ComposeView::initWithText(""), "posted from under a cover");
         EXPECT_TRUE(tap(Query::title("Send")));
         return composer;
       },
       [&](ComposeView&) { return waitFor([&] { return opener->refreshed == 1; }); },
       false, {}, 0, false, false, "",
       [&] {
         // Reads the newest status of the demo account from the service's database. rfind with
         // position 0 tests for a start, since the address after "http" varies.
         EXPECT_EQ(query("select text from statuses where user_id=" + demo(0).userId + " order by id desc limit 1")
                       .rfind("posted from under a cover http", 0),
                   0u);
         EXPECT_TRUE(compose.attachedImages().empty());
       }},
      {"a draft stored",
       [&] {
         auto composer = reply("for later");
         EXPECT_TRUE(tap(Query::title("Close")));
         // The sheet is answered before the cover goes up, and the composer is still open when
         // start returns. Its closing is what then happens under the cover.
         EXPECT_TRUE(ui::ControllerTestDriver::answerSheet("Save as Draft"));
         return composer;
       },
       [&](ComposeView&) { return clock_.runUntil([&] { return !composerOpen(); }); },
       false, {}, 0, false, false, "",
       [&] {
         auto drafts = store->getDraftsForAccount(compose.username);
         ASSERT_EQ(drafts.size(), 1u);
         EXPECT_EQ(drafts[0]->tweetText(), "@bob for later");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The app object outlives each case, so text or photos left by one would turn up in the next
    // composer. This runs before start, because some cases attach their own photos there.
    compose.backUp.clear();
    compose.attachedImages().clear();
    opener->refreshed = 0;
    auto composer = c.start();
    ASSERT_TRUE(composerOpen());
    auto cover = std::make_shared<ui::ViewController>();
    // A plain screen over the composer takes its view off screen, which is the condition for the
    // warning to unload it.
    composer->presentModalViewController(cover, false);
    ui::TestDriver::memoryWarning();
    ASSERT_FALSE(composer->isViewLoaded()) << "the covered composer's view went";
    EXPECT_EQ(composer->sendButton(), nullptr);

    if (!c.answerAfterReload) {
      ASSERT_TRUE(c.answer(*composer)) << "no answer came";
      if (c.closed) {
        EXPECT_FALSE(composerOpen()) << "the answer closes the composer and the screen over it";
        // The cover was presented by the composer, so closing the composer has to take it away too
        // and not leave it over the opener.
        EXPECT_EQ(cover->presentingViewController(), nullptr);
        EXPECT_FALSE(compose.composeActive);
        c.closed();
        continue;
      }
      // Has to be checked before the cover is dismissed, because uncovering the composer loads its
      // view again.
      EXPECT_FALSE(composer->isViewLoaded()) << "the answer shows nothing on a view that is gone";
    }
    cover->dismissModalViewControllerAnimated(false);
    ASSERT_TRUE(composer->isViewLoaded());
    if (c.answerAfterReload) {
      EXPECT_FALSE(composer->sendButton()->isEnabled());
      EXPECT_EQ(compose.notice, c.notice);
      ASSERT_TRUE(c.answer(*composer)) << "no answer came";
    }

    const std::string text = composer->TweetText()->text();
    EXPECT_TRUE(c.textIsRight(text)) << text;
    // The expected counter is worked out from the text actually shown, since a link put in by a
    // service makes its length unknown beforehand.
    EXPECT_EQ(composer->charsLeft()->text(), std::to_string(ComposeView::charactersLeft(text, c.photos, 0)));
    EXPECT_EQ(compose.attachedImages().size(), c.photos);
    EXPECT_EQ(composer->attachmentsButton()->isHidden(), c.photos == 0);
    if (c.photos > 0) {
      EXPECT_EQ(composer->numberOfAttachments()->text(), std::to_string(c.photos));
    }
    EXPECT_EQ(composer->isGeoTagged(), c.placed);
    // The place button wears a second image while a place is set, so finding it by that image
    // proves the reloaded view drew the state. The tap then clears the place for the checks that
    // follow.
    if (c.placed) {
      EXPECT_TRUE(tap(Query::image("geoTagCompose2.png")));
      EXPECT_FALSE(composer->isGeoTagged()) << "a tap on the place shown removes it";
    } else {
      EXPECT_TRUE(ControlFinder::find(shown->window(), Query::image("geoTagCompose.png")));
    }
    if (!c.answerAfterReload) {
      EXPECT_EQ(composer->sendButton()->isEnabled(), !c.busy);
      EXPECT_EQ(composer->blackWindow()->isHidden(), !c.busy);
      EXPECT_EQ(compose.notice, c.notice);
    }
    // Whatever was still running ends as it would have on the first view.
    run(ComposeView::kLocatingSeconds);
    EXPECT_TRUE(composer->sendButton()->isEnabled());
    EXPECT_TRUE(composer->blackWindow()->isHidden());
    EXPECT_FALSE(compose.noticeUp);
    EXPECT_TRUE(composer->TweetText()->isFirstResponder());
    // A popover left up, such as the photo picker's, would take the taps of the next case. The
    // composer is dismissed after it so that the opener can present another.
    if (auto popover = ui::ControllerTestDriver::visiblePopover()) popover->dismissPopoverAnimated(false);
    opener->dismissModalViewControllerAnimated(false);
  }
}

}  // namespace
}  // namespace veltrin::testing
