// The attachment list: sections, titles, sizes, thumbnails, and deletions that reach the composer at once.
#include <gtest/gtest.h>

#include "Classes/compose/AttachmentsViewController.h"
#include "Classes/compose/ComposeView.h"
#include "FakeComposeApp.h"
#include "Classes/photokit/ImgLyClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/controls/ControlFinder.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"
#include "support/controls/ScreenWindow.h"

namespace veltrin::testing {
namespace {

namespace ui = platform::ui;
using platform::graphics::Image;

// Paints the column number into the red channel and leaves the other bytes at 255, so neighbouring
// columns differ. Pixel (2, 1) of an image 40 wide starts at byte (1 * 40 + 2) * 4 = 168. Red
// would start over at column 256, which the widths used here do not reach.
Image striped(int width, int height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, 255);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) rgba[(std::size_t(y) * width + x) * 4] = static_cast<std::uint8_t>(x);
  }
  return Image::fromRGBA(width, height, rgba.data());
}

class AttachmentsViewControllerTest : public ::testing::Test {
 protected:
  // Asks the controller for the cell instead of the table, so a test can also name a row that the
  // data no longer has. The cell's parts are found by tag: 1 is the title, 2 the detail and 3 the
  // thumbnail. The cast is unchecked, so these tags must stay in step with the cell.
  std::string title(AttachmentsViewController& list, int section, int row) {
    auto cell = list.cellForRow(*list.tableView(), {section, row});
    return std::static_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(1))->text();
  }
  std::string detail(AttachmentsViewController& list, int section, int row) {
    auto cell = list.cellForRow(*list.tableView(), {section, row});
    return std::static_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(2))->text();
  }
  Image thumbnail(AttachmentsViewController& list, int section, int row) {
    auto cell = list.cellForRow(*list.tableView(), {section, row});
    return std::static_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(3))->image();
  }
  // The composer with its attachment list open, as a tap on the attachment button opens it.
  std::shared_ptr<AttachmentsViewController> openList(ComposeView& composer) {
    // The view has to be loaded before updateAttachments(), which brings the button up to date
    // with the app's lists. Tests therefore fill those lists before they call openList().
    composer.view();
    composer.updateAttachments();
    EXPECT_FALSE(composer.attachmentsButton()->isHidden());
    ui::TestDriver::tap(*composer.attachmentsButton());
    auto popover = composer.popoverController();
    // Gives null when the tap opened no popover, so callers have to check the list before using
    // it.
    if (!popover || !popover->isPopoverVisible()) return nullptr;
    auto list = std::dynamic_pointer_cast<AttachmentsViewController>(popover->contentViewController());
    if (list) list->view();
    return list;
  }
  // Declared first and so destroyed last: the app and the clock are gone before the temporary home
  // is.
  TempHome home;
  VirtualClock clock;
  FakeComposeApp app;
};

TEST_F(AttachmentsViewControllerTest, ThumbnailsAreCutFromTheMiddleOfLargerImages) {
  // An image with no side over 60 keeps its size. Once a side is longer, the result is 60 by 60:
  // 120 by 60 loses only width, while 61 by 200 loses one column and 140 rows.
  struct Case {
    int width, height;
    int thumbWidth, thumbHeight;
  } cases[] = {{40, 30, 40, 30}, {120, 60, 60, 60}, {60, 60, 60, 60}, {61, 200, 60, 60}};
  for (const Case& c : cases) {
    Image thumb = AttachmentsViewController::resizeImage(striped(c.width, c.height));
    EXPECT_EQ(thumb.pixelWidth(), c.thumbWidth) << c.width << "x" << c.height;
    EXPECT_EQ(thumb.pixelHeight(), c.thumbHeight) << c.width << "x" << c.height;
  }
  // An image without pixels must come back empty and not fail on its zero size.
  EXPECT_EQ(AttachmentsViewController::resizeImage(Image()).pixelWidth(), 0);
}

TEST_F(AttachmentsViewControllerTest, ListsImagesAndVideosAndDeletionsReachTheComposer) {
  const std::string movie = home.path() + "/clip.mov";
  {
    // Writes 3 * 1024 + 100 = 3172 bytes. The file is closed at the end of this block, so its full
    // size is on disk before the list reads it.
    std::FILE* file = std::fopen(movie.c_str(), "wb");
    std::string bytes(3 * 1024 + 100, 'v');
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  // The widths differ on purpose: the first image gives a thumbnail 60 wide and the second one 40
  // wide, so it can be seen which of them a deletion left.
  app.attachedImages() = {striped(120, 60), striped(40, 30)};
  app.attachedMovies() = {*platform::foundation::URL::parse("file://" + movie),
                          *platform::foundation::URL::parse("file:///no/such/clip.mov")};
  auto composer = ComposeView::initWithText("hi");
  testing::ScreenWindow shown(composer);
  // Goes through the window and finds the button by its accessibility label, so a button that is
  // hidden or unlabelled fails the test here.
  ASSERT_TRUE(shown.tap(testing::ControlFinder::Query::accessibilityLabel("Attachments")));
  auto list = std::dynamic_pointer_cast<AttachmentsViewController>(composer->popoverController()->contentViewController());
  ASSERT_NE(list, nullptr);
  list->view();
  EXPECT_TRUE(list->tableView()->isEditing());
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(1), 2);
  EXPECT_EQ(title(*list, 0, 1), "Image 2");
  EXPECT_EQ(title(*list, 1, 0), "Video 1");
  // 3172 bytes divided by 1024 and rounded down gives 3. The second movie has no file behind it
  // and must show 0KB without failing.
  EXPECT_EQ(detail(*list, 1, 0), "3KB");
  EXPECT_EQ(detail(*list, 1, 1), "0KB");

  list->commitEditingStyle(*list->tableView(), ui::TableViewCell::EditingStyle::Delete, {0, 0});
  ASSERT_EQ(app.attachedImages().size(), 1u);
  EXPECT_EQ(app.attachedImages()[0].pixelWidth(), 40);  // the second image is left
  // Titles come from the row's present position, so the image that was "Image 2" is now "Image 1".
  EXPECT_EQ(title(*list, 0, 0), "Image 1");
  EXPECT_EQ(thumbnail(*list, 0, 0).pixelWidth(), 40);
  // One image and two movies are left.
  EXPECT_EQ(composer->numberOfAttachments()->text(), "3");
  // 140 less 2 for "hi" and 27 for each of three attachments makes 57.
  EXPECT_EQ(composer->cLeft(), 140 - 2 - 27 * 3);

  list->commitEditingStyle(*list->tableView(), ui::TableViewCell::EditingStyle::Delete, {0, 0});
  // Row 1 goes before row 0, since after deleting row 0 there would be no row 1 left to name.
  list->commitEditingStyle(*list->tableView(), ui::TableViewCell::EditingStyle::Delete, {1, 1});
  list->commitEditingStyle(*list->tableView(), ui::TableViewCell::EditingStyle::Delete, {1, 0});
  EXPECT_TRUE(app.attachedImages().empty());
  EXPECT_TRUE(app.attachedMovies().empty());
  EXPECT_TRUE(composer->attachmentsButton()->isHidden());
  // With the attachments gone only "hi" counts against the limit: 140 - 2.
  EXPECT_EQ(composer->cLeft(), 138);
}

// The lists belong to the composer, whose uploads take photos off them while the list may be open.
TEST_F(AttachmentsViewControllerTest, AListThatChangesWhileOpenShowsWhatIsLeftAndNeverDeletesAStaleRow) {
  app.imageHost = -1;  // no host picked: an upload's answer starts no further upload
  // The thumbnails will be 60, 40 and 50 wide, which is how the checks below know the photos
  // apart.
  app.attachedImages() = {striped(120, 60), striped(40, 30), striped(50, 20)};
  auto composer = ComposeView::initWithText("three photos");
  auto list = openList(*composer);
  ASSERT_NE(list, nullptr);
  auto& table = *list->tableView();
  ASSERT_EQ(table.numberOfRowsInSection(0), 3);

  // Changed behind the list's back: the rows it still shows read the lists as they are.
  app.attachedImages().erase(app.attachedImages().begin());
  EXPECT_EQ(title(*list, 0, 0), "Image 1");
  EXPECT_EQ(thumbnail(*list, 0, 0).pixelWidth(), 40);
  // Two photos are left but the table still counts three rows and may ask for the third. Reading
  // past the end of the list has to be avoided, and the row comes back blank.
  EXPECT_NO_THROW(title(*list, 0, 2));
  EXPECT_EQ(title(*list, 0, 2), "");
  // Deleting a row that is gone deletes nothing and shows what is left. (The list is always editing; the
  // platform's table has no touch path for an editing row's delete control, so the deletion is sent.)
  EXPECT_NO_THROW(list->commitEditingStyle(table, ui::TableViewCell::EditingStyle::Delete, {0, 2}));
  EXPECT_EQ(app.attachedImages().size(), 2u);
  // Nothing was deleted, but the refused deletion made the table count its rows again, from 3 to
  // 2.
  EXPECT_EQ(table.numberOfRowsInSection(0), 2);

  // The composer tells the open list when an upload takes the first photo.
  auto upload = ImgLyClient::create(composer, 0);
  // Calls the composer as a finished upload would, without any network. The composer takes the
  // first photo off the list (the one 40 wide), and the open table has to follow in the same call.
  composer->ImgLyClientDidPost(*upload, "http://img.ly/abc");
  EXPECT_EQ(app.attachedImages().size(), 1u);
  EXPECT_EQ(table.numberOfRowsInSection(0), 1);
  EXPECT_EQ(thumbnail(*list, 0, 0).pixelWidth(), 50);
  EXPECT_EQ(composer->numberOfAttachments()->text(), "1");

  // The table and the photos agree again, so this deletion is carried out. It takes the last
  // photo, and the button hides with it.
  list->commitEditingStyle(table, ui::TableViewCell::EditingStyle::Delete, {0, 0});
  EXPECT_TRUE(app.attachedImages().empty());
  EXPECT_TRUE(composer->attachmentsButton()->isHidden());
}

TEST_F(AttachmentsViewControllerTest, RowsWearTheListLookAndTheScreenFollowsTheRotationSetting) {
  app.attachedImages() = {striped(40, 30)};
  auto composer = ComposeView::initWithText("");
  auto list = openList(*composer);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->tableView()->backgroundColor(), app.tBackGround());
  auto cell = list->cellForRow(*list->tableView(), {0, 0});
  ASSERT_NE(cell->backgroundView(), nullptr);
  ASSERT_NE(cell->selectedBackgroundView(), nullptr);
  auto titleLabel = std::static_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(1));
  auto detailLabel = std::static_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(2));
  for (auto& label : {titleLabel, detailLabel}) {
    // Highlighted by hand, because a cell fetched like this is not in a table that would do it on
    // a touch.
    label->setHighlighted(true);
    EXPECT_EQ(label->currentTextColor(), platform::graphics::Color::white());
  }

  // With setting 0 both orientations tried are allowed. With setting 1 only orientation 1 is, and
  // 2 and 4 are refused.
  struct Case {
    int rotateMode, orientation;
    bool allowed;
    int recorded;
  } cases[] = {{0, 3, true, 1}, {0, 2, true, 0}, {1, 1, true, 0}, {1, 4, false, -1}, {1, 2, false, -1}};
  for (const Case& c : cases) {
    app.rotate = c.rotateMode;
    EXPECT_EQ(list->shouldAutorotateToInterfaceOrientation(c.orientation), c.allowed) << c.rotateMode << "/" << c.orientation;
  }
  app.rotate = 0;
  list->willAnimateRotationToInterfaceOrientation(3, 0.3);
  // The app is told 1 for orientation 3, so the number is translated before it is recorded.
  EXPECT_EQ(app.orientations.back(), 1);

  // A memory warning gives back the cached images nothing else holds.
  app.imageStore()["held"] = std::make_shared<Image>(striped(4, 4));
  // This second owner is the only difference between the two entries, and so the reason "held"
  // outlives the warning.
  auto kept = app.imageStore()["held"];
  app.imageStore()["unheld"] = std::make_shared<Image>(striped(4, 4));
  platform::ui::TestDriver::memoryWarning();
  EXPECT_EQ(app.imageStore().count("unheld"), 0u);
  EXPECT_EQ(app.imageStore().count("held"), 1u);
}

// Shown inside a navigation controller the list becomes its delegate; coming back on top it shows the
// tinted bar without the toolbar, and its "Done" closes the presented stack.
TEST_F(AttachmentsViewControllerTest, InANavigationStackItShowsADoneThatClosesIt) {
  app.attachedImages() = {striped(40, 30)};
  auto host = std::make_shared<ui::ViewController>();
  auto window = std::make_shared<ui::Window>();
  window->makeKeyAndVisible();
  ui::ViewController::setRootViewController(*window, host);
  auto list = AttachmentsViewController::initWithImagesAndVideos(app.attachedImages(), app.attachedMovies(), {});
  auto navigation = std::make_shared<ui::NavigationController>(list);
  host->presentModalViewController(navigation, false);
  clock.advance(0);
  // The cast matters for the comparison: a class with several bases can have its delegate part at
  // another address than the object itself.
  EXPECT_EQ(navigation->delegate(), static_cast<ui::NavigationControllerDelegate*>(list.get()));

  // The toolbar is shown first, so that finding it hidden later proves the list hid it on its
  // return to the top.
  navigation->setToolbarHidden(false);
  navigation->pushViewController(std::make_shared<ui::ViewController>(), false);
  navigation->popViewControllerAnimated(false);
  clock.advance(0);
  EXPECT_TRUE(navigation->isToolbarHidden());
  EXPECT_FALSE(navigation->isNavigationBarHidden());
  EXPECT_EQ(navigation->navigationBar()->tintColor(), app.navBarTintColor());
  EXPECT_TRUE(ControlFinder::byTitle(*window, "Done").tap());
  clock.advance(0);
  EXPECT_FALSE(host->modalViewController()) << "Done closes the list";
  // The window is told before it is destroyed at the end of the test, while its root controller
  // still exists.
  ui::ViewController::windowWillGoAway(*window);
}

}  // namespace
}  // namespace veltrin::testing
