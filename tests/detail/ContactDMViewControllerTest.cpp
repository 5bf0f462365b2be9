// The new-message picker: a Cancel button instead of "Random #FF", the search bar tinted only in the
// dark look, a pick that names the friend without an at-sign (closing a search first), the messages
// list's toggle that opens the direct-message composer, and the cursor the composer's picker shares.
#include <gtest/gtest.h>

#include "Classes/detail/ContactDMViewController.h"
#include "Classes/detail/MessagesViewController.h"
#include "DetailTestShell.h"
#include "compose/ComposeStoreTest.h"
#include "platform/foundation/UserDefaults.h"
#include "support/controls/ControlFinder.h"
#include "support/controls/ScreenWindow.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "services/ServicesTestSupport.h"

namespace veltrin::testing {
namespace {

namespace ui = platform::ui;
using platform::foundation::UserDefaults;

// Names are appended in the order they arrive, so comparing the whole vector also catches a pick
// reported twice or not at all.
class MessageList : public ContactDMViewControllerDelegate {
 public:
  std::vector<std::string> recipients;
  void doDM(const std::string& screenName) override { recipients.push_back(screenName); }
};

class ContactDMTest : public ComposeStoreTest {
 protected:
  // The three friends are stored before a test opens a picker. Their names start with different
  // letters, and the row choices and the search in the tests below depend on exactly these names.
  void SetUp() override {
    ComposeStoreTest::SetUp();
    ui::TestDriver::reset();
    storeFriends({"bob", "robin", "zed"});
  }
  // The call to view() is made for its effect, and its result is dropped. It has the picker build
  // its screen before a test asks for the table, the bar items or the search bar.
  std::shared_ptr<ContactDMViewController> open() {
    auto picker = ContactDMViewController::initWithDelegate(list);
    picker->view();
    return picker;
  }

  // Held by the fixture, the recorder outlives the pickers that are local to a test body.
  std::shared_ptr<MessageList> list = std::make_shared<MessageList>();
};

TEST_F(ContactDMTest, APickNamesTheFriendWithoutAnAtSignAndASearchClosesFirst) {
  auto picker = open();
  EXPECT_EQ(picker->title(), "Contacts");
  EXPECT_EQ(picker->navigationItem()->rightBarButtonItem(), nullptr) << "no Follow Friday here";
  ASSERT_NE(picker->navigationItem()->leftBarButtonItem(), nullptr);
  EXPECT_TRUE(picker->navigationItem()->leftBarButtonItem()->isSystemItem());

  auto& table = *picker->tableView();
  // The third of the stored friends, "zed". The name arrives bare, and afterwards the table has no
  // selected row.
  ASSERT_TRUE(ui::TestDriver::selectRow(table, {2, 0}));
  EXPECT_EQ(list->recipients, std::vector<std::string>{"zed"});
  EXPECT_FALSE(table.indexPathForSelectedRow());

  // "rob" is found in "robin" but not in "bob", hence the single result row expected below.
  ASSERT_TRUE(ui::TestDriver::type(*picker->searchBar(), "rob"));
  ASSERT_TRUE(picker->searchController()->isActive());
  auto& results = *picker->searchController()->searchResultsTableView();
  ASSERT_EQ(results.numberOfRowsInSection(0), 1);
  ASSERT_TRUE(ui::TestDriver::selectRow(results, {0, 0}));
  EXPECT_FALSE(picker->searchController()->isActive());
  // The list grows from one name to two, so a pick in the results table reports once and leaves
  // the earlier entry alone.
  EXPECT_EQ(list->recipients, (std::vector<std::string>{"zed", "robin"}));
}

TEST_F(ContactDMTest, TheSearchBarIsTintedOnlyInTheDarkLook) {
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    // The theme is set before the picker is made and both rounds make their own, so a tint from
    // the first round cannot linger. Theme 0 is the dark look, 1 the light one.
    app.theme = theme;
    auto picker = open();
    EXPECT_EQ(picker->searchBar()->hasTintColor(), theme == 0);
  }
}

TEST_F(ContactDMTest, TheMessagesListTogglesThePickerAndOpensTheDirectMessageComposer) {
  // The shell is declared before the message list because its constructor installs the services
  // the list calls. Being declared first, it is also destroyed last.
  DetailTestShell shell;
  auto messages = std::make_shared<MessagesViewController>();
  testing::ScreenWindow shown(messages);
  const auto contacts = testing::ControlFinder::Query::image("dmicon.png");
  ASSERT_TRUE(shown.tap(contacts));
  auto popover = messages->contactsPopover();
  ASSERT_NE(popover, nullptr);
  EXPECT_TRUE(popover->isPopoverVisible());
  auto picker = std::dynamic_pointer_cast<ContactDMViewController>(popover->contentViewController());
  ASSERT_NE(picker, nullptr);

  // The pick travels from the picker to the message list, which asks the shell for a composer. The
  // shell records the recipient and the screen handed over for presentation, so no real composer
  // appears.
  ASSERT_TRUE(ui::TestDriver::selectRow(*picker->tableView(), {0, 0}));
  EXPECT_EQ(shell.composerRecipients, std::vector<std::string>{"bob"});
  ASSERT_EQ(shell.presented.size(), 1u);
  EXPECT_EQ(shell.presented[0]->modalPresentationStyle(), ui::ViewController::PageSheet);
  EXPECT_FALSE(popover->isPopoverVisible()) << "the picker goes as the composer opens, or it would take its first tap";

  ASSERT_TRUE(shown.tap(contacts));
  EXPECT_NE(messages->contactsPopover(), popover) << "a new picker for every opening";
  EXPECT_TRUE(messages->contactsPopover()->isPopoverVisible());
  ASSERT_TRUE(shown.tap(contacts));
  EXPECT_FALSE(messages->contactsPopover()->isPopoverVisible());
}

// The picker's "Loading Contacts" alert shows over the popover that holds the picker: one OK closes it and
// leaves the picker open.
TEST_F(ContactDMTest, OneTapOnTheLoadingAlertClosesItAndLeavesThePickerOpen) {
  // With no stored cursor the picker starts loading contacts when it opens, which brings up the
  // alert asserted below. The key must go before the button is tapped.
  platform::foundation::UserDefaults::standardUserDefaults().removeObjectForKey(AllContacts::cursorKey(app.username));
  DetailTestShell shell;
  auto window = std::make_shared<ui::Window>();
  window->makeKeyAndVisible();
  auto messages = std::make_shared<MessagesViewController>();
  ui::ViewController::setRootViewController(*window, messages);
  ASSERT_TRUE(ui::TestDriver::tap(*messages->dmbutton()));
  auto popover = messages->contactsPopover();
  ASSERT_TRUE(popover && popover->isPopoverVisible());
  auto picker = std::dynamic_pointer_cast<ContactDMViewController>(popover->contentViewController());
  ASSERT_NE(picker, nullptr);
  auto alert = picker->loadingAlert();
  ASSERT_TRUE(alert && alert->isVisible());

  // The button is looked up in the whole window and not through the alert, so the tap has to reach
  // it past whatever else is showing there.
  auto ok = ControlFinder::byTitle(*window, "OK");
  ASSERT_TRUE(ok);
  EXPECT_TRUE(ok.tap()) << "the alert's button is not covered";
  EXPECT_FALSE(alert->isVisible()) << "the first OK closes the alert";
  EXPECT_TRUE(popover->isPopoverVisible()) << "the tap on the alert is not one outside the picker";
  ui::ViewController::windowWillGoAway(*window);
}

// Both pickers walk one stored cursor: a list fetched here is not fetched again by the composer's.
class SharedCursorTest : public StandInSuite {};

// The first picker fetches until the stored cursor says there is nothing more, then a second one
// is opened on the same account and must show the same number of friends without a fetch.
TEST_F(SharedCursorTest, APageFetchedHereIsNotFetchedAgainByTheComposersPicker) {
  // Declared before the app that points at it, so the store is still there when the app is
  // destroyed.
  DBHandlerUpdate store;
  FakeComposeApp compose;
  compose.store = &store;
  compose.tokenInfo = signIn(0);
  compose.username = demo(0).screenName;
  auto picker = ContactDMViewController::initWithDelegate({});
  picker->view();
  // Without this check the wait below would succeed at once for a picker that had not started
  // fetching.
  ASSERT_TRUE(picker->isFetching());
  ASSERT_TRUE(waitFor([&] { return !picker->isFetching(); }));
  // 0 marks a finished walk. The key is built from the user name, so the composer's picker finds
  // the same value.
  EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(AllContacts::cursorKey(compose.username)), 0);
  std::size_t fetched = 0;
  for (const auto& [key, friends] : picker->letterArrays()) fetched += friends.size();
  // An empty fetch would let the final comparison pass as 0 against 0.
  ASSERT_GT(fetched, 0u);

  auto composers = AllContacts::initWithDelegate({});
  composers->view();
  EXPECT_FALSE(composers->isFetching());
  std::size_t shown = 0;
  for (const auto& [key, friends] : composers->letterArrays()) shown += friends.size();
  EXPECT_EQ(shown, fetched);
}

}  // namespace
}  // namespace veltrin::testing
