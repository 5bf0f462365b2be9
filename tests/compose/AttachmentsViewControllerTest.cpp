// The attachment list: sections, titles, sizes, thumbnails, and deletions that reach the composer at once.
#include <gtest/gtest.h>

#include "Classes/compose/AttachmentsViewController.h"
#include "Classes/compose/ComposeView.h"
#include "FakeComposeApp.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {
namespace {

namespace ui = platform::ui;
using platform::graphics::Image;

Image striped(int width, int height) {
  std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4, 255);
  for (int x = 0; x < width; ++x) {
    for (int y = 0; y < height; ++y) rgba[(std::size_t(y) * width + x) * 4] = static_cast<std::uint8_t>(x);
  }
  return Image::fromRGBA(width, height, rgba.data());
}

class AttachmentsViewControllerTest : public ::testing::Test {
 protected:
  std::string title(AttachmentsViewController& list, int section, int row) {
    auto cell = list.cellForRow(*list.tableView(), {section, row});
    return std::static_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(1))->text();
  }
  std::string detail(AttachmentsViewController& list, int section, int row) {
    auto cell = list.cellForRow(*list.tableView(), {section, row});
    return std::static_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(2))->text();
  }
  TempHome home;
  VirtualClock clock;
  FakeComposeApp app;
};

TEST_F(AttachmentsViewControllerTest, ThumbnailsAreCutFromTheMiddleOfLargerImages) {
  struct Case {
    int width, height;
    int thumbWidth, thumbHeight;
  } cases[] = {{40, 30, 40, 30}, {120, 60, 60, 60}, {60, 60, 60, 60}, {61, 200, 60, 60}};
  for (const Case& c : cases) {
    Image thumb = AttachmentsViewController::resizeImage(striped(c.width, c.height));
    EXPECT_EQ(thumb.pixelWidth(), c.thumbWidth) << c.width << "x" << c.height;
    EXPECT_EQ(thumb.pixelHeight(), c.thumbHeight) << c.width << "x" << c.height;
  }
  EXPECT_EQ(AttachmentsViewController::resizeImage(Image()).pixelWidth(), 0);
}

TEST_F(AttachmentsViewControllerTest, ListsImagesAndVideosAndDeletionsReachTheComposer) {
  const std::string movie = home.path() + "/clip.mov";
  {
    std::FILE* file = std::fopen(movie.c_str(), "wb");
    std::string bytes(3 * 1024 + 100, 'v');
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  app.attachedImages() = {striped(120, 60), striped(40, 30)};
  app.attachedMovies() = {*platform::foundation::URL::parse("file://" + movie),
                          *platform::foundation::URL::parse("file:///no/such/clip.mov")};
  auto composer = ComposeView::initWithText("hi");
  composer->view();
  composer->showAttachments();
  auto list = std::dynamic_pointer_cast<AttachmentsViewController>(composer->popoverController()->contentViewController());
  ASSERT_NE(list, nullptr);
  list->view();
  EXPECT_TRUE(list->tableView()->isEditing());
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_EQ(list->tableView()->numberOfRowsInSection(1), 2);
  EXPECT_EQ(title(*list, 0, 1), "Image 2");
  EXPECT_EQ(title(*list, 1, 0), "Video 1");
  EXPECT_EQ(detail(*list, 1, 0), "3KB");
  EXPECT_EQ(detail(*list, 1, 1), "0KB");

  list->commitEditingStyle(*list->tableView(), ui::TableViewCell::EditingStyle::Delete, {0, 0});
  ASSERT_EQ(app.attachedImages().size(), 1u);
  EXPECT_EQ(app.attachedImages()[0].pixelWidth(), 40);  // the second image is left
  EXPECT_EQ(title(*list, 0, 0), "Image 1");
  EXPECT_EQ(list->logos()[0].pixelWidth(), 40);
  EXPECT_EQ(composer->numberOfAttachments()->text(), "3");
  EXPECT_EQ(composer->cLeft(), 140 - 2 - 27 * 3);

  list->commitEditingStyle(*list->tableView(), ui::TableViewCell::EditingStyle::Delete, {0, 0});
  list->commitEditingStyle(*list->tableView(), ui::TableViewCell::EditingStyle::Delete, {1, 1});
  list->commitEditingStyle(*list->tableView(), ui::TableViewCell::EditingStyle::Delete, {1, 0});
  EXPECT_TRUE(app.attachedImages().empty());
  EXPECT_TRUE(app.attachedMovies().empty());
  EXPECT_TRUE(composer->attachmentsButton()->isHidden());
  EXPECT_EQ(composer->cLeft(), 138);
}

}  // namespace
}  // namespace veltrin::testing
