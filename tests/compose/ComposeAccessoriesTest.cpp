// The composer's accessories: closing with and without the draft sheet, drafts stored for real, text
// from the pickers at the remembered cursor, the song now playing and picked photos.
#include <gtest/gtest.h>

#include "Classes/compose/ComposeView.h"
#include "ComposeStoreTest.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/Label.h"
#include "platform/ui/MediaPickerController.h"
#include "platform/ui/MusicPlayerController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SavedPhotosAlbum.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextView.h"

namespace veltrin::testing {
namespace {

namespace ui = platform::ui;
using platform::graphics::Image;

class Presenter : public ui::ViewController {};

class ComposeAccessoriesTest : public ComposeStoreTest {
 protected:
  // The music player is shared by the whole process, so a song left in it would be playing in the
  // next test as well.
  void TearDown() override {
    ui::MusicPlayerController::iPodMusicPlayer().setNowPlayingItem(std::nullopt);
    ComposeStoreTest::TearDown();
  }
  // Presents without animation and then makes the loading and appearance calls by hand, in the
  // platform's usual order, so the composer is fully set up on return.
  std::shared_ptr<ComposeView> open(std::shared_ptr<ComposeView> composer) {
    presenter->presentModalViewController(composer, false);
    composer->view();
    composer->viewWillAppear(false);
    composer->viewDidAppear(false);
    return composer;
  }
  bool presented(const std::shared_ptr<ComposeView>& composer) const { return presenter->modalViewController() == composer; }
  // The draft is stored off the main thread: the composer closes when the store's answer arrives.
  bool closes(const std::shared_ptr<ComposeView>& composer) {
    // Runs the loop until the composer is gone and gives false if that does not happen in time.
    // With a composer already closed it is true straight away, so it also fits the choices that do
    // not wait for the store.
    return clock.runUntil([&] { return !presented(composer); });
  }

  std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
};

TEST_F(ComposeAccessoriesTest, AnEmptyComposerClosesAtOnce) {
  app.backUp = "";
  auto composer = open(ComposeView::initWithDelegate({}));
  // With nothing typed and nothing attached there is nothing to ask about, so the composer is gone
  // when this call returns, without a turn of the loop.
  composer->dismissModal();
  EXPECT_FALSE(presented(composer));
  EXPECT_FALSE(app.composeActive);
  EXPECT_EQ(app.backUp, "");
}

// A composer that closes takes the screens it put up over itself, and leaves a composer presented over
// those (one handed over while it sent), which the presenter presents from then on.
TEST_F(ComposeAccessoriesTest, AClosingComposerTakesItsOwnScreensAndLeavesAComposerOverIt) {
  // The two flags give all four stacks. In the fullest one the composer lies under its own screen,
  // and the second composer lies above both.
  struct Case {
    const char* name;
    bool ownScreen;
    bool composerAbove;
  } cases[] = {{"alone", false, false}, {"under its own screen", true, false}, {"under another composer", false, true},
               {"under its own screen and another composer", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app.backUp = "";
    auto composer = open(ComposeView::initWithDelegate({}));
    auto own = std::make_shared<ui::ViewController>();
    if (c.ownScreen) composer->presentModalViewController(own, false);
    auto upper = ComposeView::initWithText("handed over");
    if (c.composerAbove) presenter->presentModalViewController(upper, false);  // onto the top of the stack
    composer->dismissModal();
    EXPECT_FALSE(composer->presentingViewController());
    EXPECT_FALSE(own->presentingViewController()) << "the composer's own screen stayed";
    // The upper composer must now hang directly from the presenter. Left where it was, it would
    // belong to a screen that has just been taken down.
    EXPECT_EQ(presenter->modalViewController(), c.composerAbove ? upper : nullptr);
    if (c.composerAbove) {
      EXPECT_EQ(upper->presentingViewController(), presenter);
      EXPECT_EQ(upper->TweetText()->text(), "handed over");
      // Frees the presenter, so the next case starts with nothing presented.
      presenter->dismissModalViewControllerAnimated(false);
    }
  }
}

TEST_F(ComposeAccessoriesTest, TheCloseSheetSavesDiscardsOrStays) {
  // Buttons 0, 1 and 2 mean save, discard and cancel. Only the first leaves a draft, and only the
  // last keeps the composer up.
  struct Case {
    int button;
    bool stays;
    std::size_t drafts;
  } cases[] = {{0, false, 1}, {1, false, 0}, {2, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Drafts saved by an earlier case are removed, so the count below belongs to this case alone.
    for (const auto& d : store->getDraftsForAccount("ann")) store->deleteDraft(d->draftID());
    app.attachedImages() = {Image::create(4, 4)};
    auto composer = open(ComposeView::initWithText("unsent words"));
    composer->dismissModal();
    ASSERT_TRUE(composer->actionSheet() && composer->actionSheet()->isVisible());
    EXPECT_EQ(composer->actionSheet()->buttonTitles(), (std::vector<std::string>{"Save as Draft", "Don't Save", "Cancel"}));
    // Cancel is found by its own index and the others by counting from the first of them, so the
    // test does not depend on where the sheet puts Cancel.
    const int index = c.button == 2 ? composer->actionSheet()->cancelButtonIndex()
                                    : composer->actionSheet()->firstOtherButtonIndex() + c.button;
    composer->actionSheet()->dismissWithClickedButtonIndex(index, false);
    if (!c.stays) {
      EXPECT_TRUE(closes(composer));
    }
    EXPECT_EQ(presented(composer), c.stays);
    EXPECT_EQ(store->getDraftsForAccount("ann").size(), c.drafts);
    if (c.stays) {
      // After Cancel the composer has to be fully usable again: both buttons work and the
      // attachment is still there.
      EXPECT_TRUE(composer->sendButton()->isEnabled());
      EXPECT_TRUE(composer->closeButton()->isEnabled());
      EXPECT_EQ(app.attachedImages().size(), 1u);
      presenter->dismissModalViewControllerAnimated(false);
    } else {
      // Saving and discarding both empty the app's attachment list, which would otherwise carry
      // over into the next composer.
      EXPECT_TRUE(app.attachedImages().empty());
    }
  }
}

// A close of the window waits on Close's question: the question already up when the close comes is the one
// that answers it; a composer taken off with the screens under it, unanswered, answers false (the program
// stays) and its question goes with it, so no sheet is left without a composer behind its buttons.
TEST_F(ComposeAccessoriesTest, TheCloseWaitingOnAComposersQuestionIsAlwaysAnswered) {
  // The answers are compared as a whole list, so a close that is never answered fails just as one
  // that is answered twice.
  struct Case {
    const char* name;
    bool askedBefore;  // Close's question is up when the close comes
    bool takenOff;     // the composer goes with the screens under it instead of being answered
    std::vector<bool> heard;
  } cases[] = {
      {"asked by the close, answered", false, false, {true}},
      {"asked before the close, answered", true, false, {true}},
      {"asked by the close, taken off", false, true, {false}},
      {"asked before the close, taken off", true, true, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lives outside the block below because the callback holds a reference to it, and the answer
    // may come as late as the composer's destruction.
    std::vector<bool> heard;
    {
      auto composer = open(ComposeView::initWithText("unsent words"));
      if (c.askedBefore) composer->dismissModal();
      // Null when nothing was asked yet. Otherwise it is the sheet that has to be used again, so
      // that the user is not asked twice.
      auto before = composer->actionSheet();
      ASSERT_TRUE(composer->askBeforeQuitting([&heard](bool quit) { heard.push_back(quit); }));
      ASSERT_TRUE(composer->actionSheet() && composer->actionSheet()->isVisible());
      if (c.askedBefore) {
        EXPECT_EQ(composer->actionSheet(), before) << "the question asked before was put up again";
      }
      EXPECT_EQ(ui::ActionSheet::visibleSheets().size(), 1u);
      EXPECT_TRUE(heard.empty());
      if (c.takenOff) {
        // The composer goes without a button being pressed. Someone is still waiting for an
        // answer, so the composer has to send false on its way out.
        presenter->dismissModalViewControllerAnimated(false);
      } else {
        // One past the first button is "Don't Save". It stores nothing, so the composer is gone at
        // once and the answer is true.
        composer->actionSheet()->dismissWithClickedButtonIndex(composer->actionSheet()->firstOtherButtonIndex() + 1, false);
        EXPECT_FALSE(presented(composer));
      }
    }
    // Checked only after the block has let go of the composer, so an answer sent during its
    // destruction is included.
    EXPECT_EQ(heard, c.heard);
    EXPECT_TRUE(ui::ActionSheet::visibleSheets().empty()) << "a question stayed without its composer";
  }
}

TEST_F(ComposeAccessoriesTest, ADraftWithItsAttachmentsIsStoredAndReopensInItsMode) {
  const auto movie = *platform::foundation::URL::parse("file:///videos/clip.mov");
  app.attachedImages() = {Image::create(4, 4), Image::create(5, 5)};
  app.attachedMovies() = {movie};
  // The status id is 2^64 - 6, more than a signed 64-bit number can hold, so it only survives the
  // store and the reopening if it is treated as unsigned throughout.
  auto composer = open(ComposeView::initWithReplyStatusSingleUser({"bob", "hi", 18446744073709551610ull}));
  // The reply already starts with "@bob ", so the text becomes "@bob later".
  composer->TweetText()->insertText("later");
  composer->dismissModal();
  composer->actionSheet()->dismissWithClickedButtonIndex(composer->actionSheet()->firstOtherButtonIndex(), false);
  ASSERT_TRUE(closes(composer));

  auto drafts = store->getDraftsForAccount("ann");
  ASSERT_EQ(drafts.size(), 1u);
  // Refers to an element of drafts. It must not be used once drafts is filled again further down,
  // because the list may have been its only owner.
  const MyDraft& draft = *drafts[0];
  EXPECT_EQ(draft.tweetType(), 1);
  EXPECT_EQ(draft.sentToUsername(), "bob");
  EXPECT_EQ(draft.inReplyToID(), 18446744073709551610ull);
  EXPECT_EQ(draft.tweetText(), "@bob later");
  // Two images and one movie, each kept in its own list.
  EXPECT_EQ(draft.imageAttachments()->size() + draft.videoAttachments()->size(), 3u);

  auto reopened = open(ComposeView::initWithDraft(draft));
  EXPECT_EQ(reopened->titleLabel()->text(), "Reply to: @bob");
  EXPECT_EQ(reopened->TweetText()->text(), "@bob later");
  EXPECT_EQ(reopened->numberOfAttachments()->text(), "3");
  // Saved again: the recipient and the status replied to are kept.
  reopened->dismissModal();
  reopened->actionSheet()->dismissWithClickedButtonIndex(reopened->actionSheet()->firstOtherButtonIndex(), false);
  ASSERT_TRUE(closes(reopened));
  drafts = store->getDraftsForAccount("ann");
  // Saving a reopened draft adds a second one beside the first and does not replace it.
  ASSERT_EQ(drafts.size(), 2u);
  EXPECT_EQ(drafts[1]->sentToUsername(), "bob");
  EXPECT_EQ(drafts[1]->inReplyToID(), 18446744073709551610ull);
}

TEST_F(ComposeAccessoriesTest, WhileItsDraftIsStoredTheComposerStaysAndCannotBeClosedOrSentTwice) {
  app.attachedImages() = {Image::create(1200, 900)};
  auto composer = open(ComposeView::initWithText("a long afternoon"));
  composer->dismissModal();
  composer->actionSheet()->dismissWithClickedButtonIndex(composer->actionSheet()->firstOtherButtonIndex(), false);
  // The store answers on a later turn of the main loop, so the screen is still up and answering.
  EXPECT_TRUE(presented(composer));
  // Both buttons are locked as soon as saving starts. A second close or a send in this gap could
  // store the same text twice or send what is being saved.
  EXPECT_FALSE(composer->closeButton()->isEnabled());
  EXPECT_FALSE(composer->sendButton()->isEnabled());
  EXPECT_FALSE(ui::TestDriver::tap(*composer->closeButton()));
  // This way in does not pass through the disabled button, so dismissModal() itself has to notice
  // that a save is running and put up no second sheet.
  composer->dismissModal();  // the close key's way
  EXPECT_FALSE(composer->actionSheet() && composer->actionSheet()->isVisible());
  ASSERT_TRUE(closes(composer));
  auto drafts = store->getDraftsForAccount("ann");
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0]->tweetText(), "a long afternoon");
  ASSERT_EQ(drafts[0]->imageAttachments()->size(), 1u);
  // The image was attached directly and the draft keeps its full width. The limit of 800 belongs
  // to photos that come from the picker.
  EXPECT_EQ(drafts[0]->imageAttachments()->at(0).pixelWidth(), 1200);
}

TEST_F(ComposeAccessoriesTest, ADraftTheStoreDidNotKeepLeavesTheComposerOpen) {
  app.store = nullptr;  // no store open: nothing is kept
  app.attachedImages() = {Image::create(4, 4)};
  auto composer = open(ComposeView::initWithText("precious"));
  composer->dismissModal();
  // With no store the failure is known inside this call, so the checks below need no turn of the
  // loop.
  composer->actionSheet()->dismissWithClickedButtonIndex(composer->actionSheet()->firstOtherButtonIndex(), false);
  EXPECT_TRUE(presented(composer));
  EXPECT_EQ(app.notice, "Error Saving Draft!");
  // Text and attachment must both survive the failure, since this composer now holds the only
  // copy.
  EXPECT_EQ(composer->TweetText()->text(), "precious");
  EXPECT_EQ(app.attachedImages().size(), 1u);
  clock.advance(ComposeView::kErrorSeconds);
  // A limit of 0 gives work that has just come due its turn without waiting any longer.
  clock.runUntil([] { return false; }, 0);
  EXPECT_FALSE(app.noticeUp);
}

TEST_F(ComposeAccessoriesTest, PickedTextGoesInAtTheRememberedCursor) {
  // Each pick is put in with a space behind it, and the remembered cursor does not move. At 6 in
  // "hello world", "@ann" goes in first and "@bob" then lands in front of it. A missing pick
  // changes nothing. In the last case the cursor counts UTF-16 units: the emoji takes two of them
  // but four bytes, so 2 is just behind it and a byte offset would split it.
  struct Case {
    std::string text;
    std::size_t cursor;
    std::vector<std::optional<std::string>> picks;
    std::string expected;
  } cases[] = {
      {"", 0, {"@ann"}, "@ann "},
      {"hello world", 6, {"@ann", "@bob"}, "hello @bob @ann world"},
      {"x", 0, {std::nullopt}, "x"},
      {"\xF0\x9F\x98\x80 end", 2, {"#tag"}, "\xF0\x9F\x98\x80#tag  end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    auto composer = open(ComposeView::initWithDelegate({}));
    composer->TweetText()->setText(c.text);
    // Reports the change by hand after the text was set from code, so the composer's count starts
    // from this text.
    composer->textViewDidChange(*composer->TweetText());
    composer->setCursorLocation({c.cursor, 0});
    for (const auto& pick : c.picks) composer->updateTextWithString(pick);
    EXPECT_EQ(composer->TweetText()->text(), c.expected);
    EXPECT_EQ(composer->cLeft(), ComposeView::charactersLeft(c.expected, 0, 0));
    presenter->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(ComposeAccessoriesTest, TheSongNowPlayingIsAppendedOrAnAlertSaysNoneIs) {
  // A space is put in front only when there is text already. An empty title and an empty artist
  // each become "Unknown", and with no song the text stays as it was.
  struct Case {
    std::optional<ui::MediaItem> playing;
    std::string text;
    std::string expected;
  } cases[] = {
      {ui::MediaItem{"Song", "Band"}, "", "#nowplaying Song by Band, via @Veltrin"},
      {ui::MediaItem{"Song", "Band"}, "listen", "listen #nowplaying Song by Band, via @Veltrin"},
      {ui::MediaItem{"", ""}, "", "#nowplaying Unknown by Unknown, via @Veltrin"},
      {std::nullopt, "kept", "kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ui::MusicPlayerController::iPodMusicPlayer().setNowPlayingItem(c.playing);
    auto composer = open(ComposeView::initWithDelegate({}));
    composer->TweetText()->setText(c.text);
    composer->textViewDidChange(*composer->TweetText());
    composer->getSong();
    ASSERT_TRUE(composer->actionSheet()->isVisible());
    composer->actionSheet()->dismissWithClickedButtonIndex(0, false);
    EXPECT_EQ(composer->TweetText()->text(), c.expected);
    EXPECT_EQ(composer->cLeft(), ComposeView::charactersLeft(c.expected, 0, 0));
    // The alert must appear exactly when no song is playing, so an alert beside an inserted song
    // fails as well.
    EXPECT_EQ(composer->songAlert() != nullptr, !c.playing);
    if (!c.playing) {
      EXPECT_EQ(composer->songAlert()->title(), "No Song Playing");
    }
    presenter->dismissModalViewControllerAnimated(false);
  }
}

TEST_F(ComposeAccessoriesTest, PickedPhotosAreAttachedAtMost800PixelsAndMoviesAreNot) {
  // With no camera the picker has to fall back on the photo library.
  ui::ImagePickerController::setSourceTypeAvailable(ui::ImagePickerController::Camera, false);
  auto composer = open(ComposeView::initWithDelegate({}));
  composer->showImageOptions();
  ASSERT_NE(composer->imagepicker(), nullptr);
  EXPECT_EQ(composer->imagepicker()->sourceType(), ui::ImagePickerController::PhotoLibrary);
  // 1600 by 1200 is halved to 800 by 600: the longer side comes down to the limit and the
  // proportions stay.
  composer->imagepicker()->pickImage(Image::create(1600, 1200));
  composer->imagepicker()->pickMovie(*platform::foundation::URL::parse("file:///movie.mov"));
  ASSERT_EQ(app.attachedImages().size(), 1u);
  EXPECT_EQ(app.attachedImages()[0].pixelWidth(), 800);
  EXPECT_EQ(app.attachedImages()[0].pixelHeight(), 600);
  EXPECT_EQ(composer->numberOfAttachments()->text(), "1");
  EXPECT_FALSE(composer->attachmentsButton()->isHidden());
  // No text and one attachment: 140 - 27 = 113. The movie picked after the photo does not count.
  EXPECT_EQ(composer->cLeft(), 113);
  composer->clearText();
  EXPECT_EQ(composer->TweetText()->text(), "");
}

}  // namespace
}  // namespace veltrin::testing
