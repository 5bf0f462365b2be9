// The drafts list over real draft storage: rows, headers, attachment counts, picking, editing, deleting.
#include <gtest/gtest.h>

#include "Classes/compose/ComposeView.h"
#include "Classes/compose/DraftsViewController.h"
#include "ComposeStoreTest.h"
#include "Classes/views/BundleImages.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TestDriver.h"

namespace veltrin::testing {
namespace {

namespace ui = platform::ui;
using platform::graphics::Image;

// Keeps the picked drafts in order, so a test can count them and open a composer from one.
class DraftOpener : public DraftsViewControllerDelegate {
 public:
  std::vector<std::shared_ptr<MyDraft>> picked;
  void composeDraft(const std::shared_ptr<MyDraft>& draft) override { picked.push_back(draft); }
};

class DraftsViewControllerTest : public ComposeStoreTest {
 protected:
  std::shared_ptr<DraftsViewController> open() {
    auto screen = DraftsViewController::initWithDelegate(opener);
    // Asking for the view loads it without a window. The screen therefore counts as off screen,
    // which the memory warning test relies on.
    screen->view();
    return screen;
  }
  // Tags name the parts of a row: 1 the header, 2 the text, 3 the attachment icon, 4 the count.
  // The cast is unchecked, so pass only a tag that belongs to a label, not 3.
  std::string labelText(ui::TableViewCell& cell, int tag) {
    return std::static_pointer_cast<ui::Label>(cell.contentView()->viewWithTag(tag))->text();
  }

  std::shared_ptr<DraftOpener> opener = std::make_shared<DraftOpener>();
};

TEST_F(DraftsViewControllerTest, RowsShowKindRecipientTextAndAttachmentCount) {
  const auto movie = *platform::foundation::URL::parse("file:///videos/clip.mov");
  store->storeDraftForAccount(0, "a tweet", std::nullopt, 0, {}, {}, "ann");
  store->storeDraftForAccount(1, "a reply", std::string(""), 0, {}, {}, "ann");
  // Images and movies are counted together: two images and one movie make the "3" expected below.
  // The first argument is the kind, where 0 gives a new tweet, 1 a reply and 2 a direct message.
  store->storeDraftForAccount(2, "psst", std::string("bob"), 0, {Image::create(4, 4), Image::create(4, 4)}, {movie}, "ann");
  // Stored for another account, so of the four drafts three may show for ann.
  store->storeDraftForAccount(0, "someone else's", std::nullopt, 0, {}, {}, "bea");
  auto screen = open();
  ASSERT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
  struct Row {
    std::string header, text, count;  // count empty: icon hidden
  };
  std::vector<Row> rows;
  for (int i = 0; i < 3; ++i) {
    auto cell = screen->cellForRow(*screen->tableView(), {0, i});
    const bool shown = !cell->contentView()->viewWithTag(3)->isHidden();
    rows.push_back({labelText(*cell, 1), labelText(*cell, 2), shown ? labelText(*cell, 4) : ""});
  }
  // Sorted by text so the checks do not depend on the order the list uses: "a reply", "a tweet",
  // "psst".
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.text < b.text; });
  EXPECT_EQ(rows[0].header, "Reply To ");  // "a reply"
  EXPECT_EQ(rows[1].header, "New Tweet");  // "a tweet"
  EXPECT_EQ(rows[2].header, "Direct Message To bob");
  EXPECT_EQ(rows[2].count, "3");
  EXPECT_EQ(rows[0].count, "");
  const double oneLine = screen->heightForRow(*screen->tableView(), {0, 0});
  EXPECT_GT(oneLine, 70);
  EXPECT_LT(oneLine, 110);
}

TEST_F(DraftsViewControllerTest, RowsWearTheListBackgroundsAndAMemoryWarningGivesBackUnheldImages) {
  store->storeDraftForAccount(0, "a tweet", std::nullopt, 0, {}, {}, "ann");
  auto screen = open();
  auto cell = screen->cellForRow(*screen->tableView(), {0, 0});
  auto background = std::dynamic_pointer_cast<ui::ImageView>(cell->backgroundView());
  auto selected = std::dynamic_pointer_cast<ui::ImageView>(cell->selectedBackgroundView());
  ASSERT_TRUE(background && selected);
  EXPECT_EQ(background->image().pixelHeight(), BundleImages::named(app.CellBackGround()).pixelHeight());
  EXPECT_EQ(selected->image().pixelHeight(), BundleImages::named("cellBackSelected.png").pixelHeight());

  // The store holds the only reference to this image, while the next one is also held by a local
  // pointer. The warning may drop just the first, as nothing would be freed by dropping the other.
  app.imageStore()["unheld"] = std::make_shared<const Image>(Image::create(2, 2));
  auto held = std::make_shared<const Image>(Image::create(2, 2));
  app.imageStore()["held"] = held;
  platform::ui::TestDriver::memoryWarning();
  EXPECT_EQ(app.imageStore().count("unheld"), 0u);
  EXPECT_EQ(app.imageStore().count("held"), 1u);
}

// Off screen, a memory warning unloads the list; a draft saved meanwhile shows when it loads again.
TEST_F(DraftsViewControllerTest, AnUnloadedListTakesLaterDraftsAtItsNextLoad) {
  store->storeDraftForAccount(0, "a tweet", std::nullopt, 0, {}, {}, "ann");
  auto screen = open();
  // Holding the old table keeps it alive, so the new one cannot land at the same address and pass
  // for it in the comparison below.
  const auto before = screen->tableView();
  platform::ui::TestDriver::memoryWarning();
  ASSERT_FALSE(screen->isViewLoaded());
  EXPECT_FALSE(screen->tableView());
  store->storeDraftForAccount(0, "a second tweet", std::nullopt, 0, {}, {}, "ann");
  // Arrives while there is no table to reload. It has to leave the view unloaded or cope with
  // that, and the load that follows must read both drafts from the store.
  screen->updateDrafts();  // the composer's word after a save
  screen->view();
  ASSERT_TRUE(screen->tableView());
  EXPECT_NE(screen->tableView(), before);
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
}

TEST_F(DraftsViewControllerTest, APickedDraftReopensInItsModeAndStaysStored) {
  store->storeDraftForAccount(2, "psst", std::string("bob"), 0, {}, {}, "ann");
  auto screen = open();
  // The list only hands the draft to its delegate. Opening a composer from it is done here by
  // hand, and the stored draft must still be there at the end.
  screen->didSelectRow(*screen->tableView(), {0, 0});
  ASSERT_EQ(opener->picked.size(), 1u);
  auto composer = ComposeView::initWithDraft(*opener->picked[0]);
  composer->view();
  // No window presents this composer, so the appearance step is called directly before its title
  // and text are read.
  composer->viewWillAppear(false);
  EXPECT_EQ(composer->titleLabel()->text(), "Direct Message: @bob");
  EXPECT_EQ(composer->TweetText()->text(), "psst");
  EXPECT_EQ(store->getDraftsForAccount("ann").size(), 1u);
}

TEST_F(DraftsViewControllerTest, EditingTogglesAndDeletingRemovesTheDraftFromTheStore) {
  store->storeDraftForAccount(0, "only one", std::nullopt, 0, {}, {}, "ann");
  auto screen = open();
  auto edit = screen->navigationItem()->rightBarButtonItem();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->title(), "Edit");
  // The same button item toggles editing and changes its own title, so `edit` stays valid for both
  // taps.
  edit->tap();
  EXPECT_TRUE(screen->tableView()->isEditing());
  EXPECT_EQ(edit->title(), "Done");
  // Called as the table would call it when the person confirms a delete. The row and the stored
  // draft must go together, and the list stays in editing mode until the second tap.
  screen->commitEditingStyle(*screen->tableView(), ui::TableViewCell::EditingStyle::Delete, {0, 0});
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
  EXPECT_TRUE(store->getDraftsForAccount("ann").empty());
  edit->tap();
  EXPECT_FALSE(screen->tableView()->isEditing());
  EXPECT_EQ(edit->title(), "Edit");
}

TEST_F(DraftsViewControllerTest, NoStoreMeansAnEmptyList) {
  // Cleared before the screen opens. The fixture's store still exists, but the list reaches it
  // only through the app, so it must accept a null handler and show no rows.
  app.store = nullptr;
  auto screen = open();
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 0);
}

}  // namespace
}  // namespace veltrin::testing
