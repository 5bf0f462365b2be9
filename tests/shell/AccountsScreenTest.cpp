// The accounts screen in a launched program: the first account signed in through the sheet against the
// stand-in service; switching (the stored data read on a thread and swapped in), removing, re-signing and
// the rows, on real cache and accounts files in a temporary home.
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <filesystem>
#include <fstream>
#include <optional>

#include "Classes/api/OAURLEncoding.h"
#include "Classes/http/HTTPRequest.h"
#include "Classes/shell/AccountScreens.h"
#include "Classes/shell/AccountsViewController.h"
#include "ShellTestSupport.h"
#include "platform/display/Screenshot.h"
#include "platform/display/ViewRenderer.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/Transport.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "SignInTestSupport.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Toolbar.h"
#include "support/ContrastRatio.h"
#include "support/BoundedWait.h"
#include "support/HostileNames.h"
#include "support/InkMask.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::testing {
namespace {

using platform::ui::IndexPath;

class AccountsScreenTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    AccountScreens::install(ShellScreens::current());
  }
  void verify(const std::vector<std::string>& names) {
    Dictionary unverified;
    for (const auto& name : names) unverified.set(name, 1);
    defaults().setObject(Value(std::move(unverified)), SettingsKeys::accUnver);
    defaults().setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
    defaults().setInteger(6, SettingsKeys::refreshMode);
  }
  std::shared_ptr<AccountsViewController> openScreen(OAuthExchange::Maker makeExchange = {}) {
    auto screen = std::make_shared<AccountsViewController>(std::move(makeExchange));
    tabs().presentModalViewController(screen, false);
    screen->view();
    return screen;
  }
  std::shared_ptr<AccountsViewController> presentedAccounts() {
    return std::dynamic_pointer_cast<AccountsViewController>(tabs().modalViewController());
  }
  std::string labelText(platform::ui::TableViewCell& cell, int tag) {
    auto label = cell.contentView()->viewWithTagAs<platform::ui::Label>(tag);
    return label ? label->text() : "(none)";
  }
  int storedHomeRows(const std::string& account) {
    DBHandlerUpdate handler;
    return static_cast<int>(handler.loadStoredTweets(account).size());
  }
  VirtualClock clock;
};

// The sheets these tests open ask the test's own stand-in, which holds a request token's request long
// enough to show it (any request that reached it is printed). Each exchange's request waits, before it is
// sent, until the test has answered the sheet, so a cancel always comes before the request: it must stand
// (nothing is asked), and the sheet's close must not wait for the exchange held back on its thread.
class AccountsSheetTest : public AccountsScreenTest {
 protected:
  static constexpr const char* kHeld = "HOLDING /oauth/request_token";
  void SetUp() override {
    AccountsScreenTest::SetUp();
    std::string error;
    ASSERT_TRUE(standIn.start(&error, {"--slow", "/oauth/request_token=600000"})) << error;
  }
  void TearDown() override {
    gate->open();
    EXPECT_TRUE(waitUntil([&] { return gate->allLeft(); }, 30)) << "a held exchange never ended";
    EXPECT_FALSE(standIn.service.printed(kHeld)) << "a cancelled exchange still asked the service";
    AccountsScreenTest::TearDown();
  }
  std::shared_ptr<AccountsViewController> openHoldingScreen() {
    return openScreen([gate = gate] { return std::make_shared<HeldExchange>(gate); });
  }
  // The sheet's exchange is held on its thread: it has come to its start and gone no further.
  bool exchangeHeld() { return waitUntil([&] { return gate->arrived() == 1 && !gate->allLeft(); }, 30); }

  // Where exchanges wait until the test opens it.
  class Gate {
   public:
    void arrive() {
      std::lock_guard lock(mutex_);
      ++arrived_;
    }
    void waitOpen() {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return open_; });
    }
    void leave() {
      std::lock_guard lock(mutex_);
      ++left_;
    }
    void open() {
      std::lock_guard lock(mutex_);
      open_ = true;
      changed_.notify_all();
    }
    int arrived() {
      std::lock_guard lock(mutex_);
      return arrived_;
    }
    bool allLeft() {
      std::lock_guard lock(mutex_);
      return left_ == arrived_;
    }

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int arrived_ = 0, left_ = 0;
    bool open_ = false;
  };
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();

  // An exchange whose request waits at the gate before it may go.
  class HeldExchange : public OAuthExchange {
   public:
    explicit HeldExchange(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    void run(const std::shared_ptr<HTTPRequest>& request) override {
      gate_->arrive();
      gate_->waitOpen();
      OAuthExchange::run(request);
      gate_->leave();
    }

   private:
    std::shared_ptr<Gate> gate_;
  };
  StandInService standIn;
};

TEST_F(AccountsScreenTest, ASwitchLoadsTheChosenAccountOffTheMainThreadAndCloses) {
  seedAccounts({"ann", "bob", "cid"});
  seedStoredRows("bob", 7);
  verify({"ann", "bob", "cid"});
  launch();
  ASSERT_EQ(delegate->activeUsername(), "ann");
  delegate->imageStore()["http://img/x.png"] = std::make_shared<const platform::graphics::Image>();
  auto screen = openScreen();
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView(), IndexPath::forRow(1, 0)));
  EXPECT_TRUE(VeltrinHDAppDelegate::isNoticeShowing());
  EXPECT_FALSE(screen->doneButton()->isEnabled());
  EXPECT_EQ(delegate->activeUsername(), "bob");
  EXPECT_EQ(delegate->savedAccount(), 1);
  delegate->autoRefresh();  // waits while the switch loads
  ASSERT_TRUE(clock.runUntil([&] { return !screen->isSwitching(); }));
  EXPECT_EQ(delegate->statuses().size(), 7u);
  EXPECT_EQ(delegate->mentions().size(), 2u);
  EXPECT_EQ(delegate->activeAccountDMs().size(), 1u);
  EXPECT_EQ(delegate->activeAccountDMsSent().size(), 1u);
  EXPECT_EQ(delegate->recentDataBelongsTo(), "bob");
  EXPECT_TRUE(delegate->imageStore().empty());
  EXPECT_EQ(delegate->myMentionString(), "@bob");
  EXPECT_EQ(tabs().modalViewController(), nullptr);
  clock.advance(AccountsViewController::kNoticeCloseDelay);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
}

TEST_F(AccountsScreenTest, ChoosingTheLoadedAccountReloadsNothingButStillResetsAndCloses) {
  seedAccounts({"ann", "bob"});
  seedStoredRows("ann", 3);
  verify({"ann", "bob"});
  launch();
  delegate->statuses().clear();  // whatever the lists hold stays as it is
  clearTabCalls();
  auto screen = openScreen();
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView(), IndexPath::forRow(0, 0)));
  ASSERT_TRUE(clock.runUntil([&] { return !screen->isSwitching(); }));
  EXPECT_TRUE(delegate->statuses().empty());
  EXPECT_EQ(countCalls(0, "changeAccounts"), 1);
  EXPECT_EQ(tabs().modalViewController(), nullptr);
}

TEST_F(AccountsScreenTest, RemovingAnAccountDropsItsCacheAndActivatesTheFirst) {
  seedAccounts({"ann", "bob", "cid"});
  seedStoredRows("cid", 4);
  seedStoredRows("ann", 2);
  verify({"ann", "bob", "cid"});
  defaults().setInteger(2, SettingsKeys::savedAccount);
  launch();
  ASSERT_EQ(delegate->activeUsername(), "cid");
  auto screen = openScreen();
  screen->commitEditingStyle(*screen->tableView(), platform::ui::TableViewCell::EditingStyle::Delete, IndexPath::forRow(2, 0));
  EXPECT_EQ(storedHomeRows("cid"), 0);
  EXPECT_EQ(defaults().integerForKey(SettingsKeys::savedAccount), 0);
  ASSERT_TRUE(clock.runUntil([&] { return !screen->isSwitching(); }));
  EXPECT_EQ(delegate->activeUsername(), "ann");
  EXPECT_EQ(delegate->statuses().size(), 2u);
  ASSERT_EQ(delegate->accountsInfo().size(), 2u);
  EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 2);
  EXPECT_EQ(tabs().modalViewController(), screen);  // stays open after a removal
  EXPECT_TRUE(defaults().dictionaryForKey(SettingsKeys::accUnver).contains("cid"));
}

TEST_F(AccountsSheetTest, AnUnverifiedAccountOpensTheSheetForItself) {
  seedAccounts({"ann", "bob"});
  verify({"ann"});
  launch();
  auto screen = openHoldingScreen();
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView(), IndexPath::forRow(1, 0)));
  ASSERT_NE(screen->loginPopup(), nullptr);
  EXPECT_EQ(screen->loginPopup()->targetUserName(), "bob");
  EXPECT_FALSE(screen->isSwitching());
  EXPECT_EQ(delegate->activeUsername(), "ann");
  EXPECT_TRUE(delegate->didChangeAccount());
  ASSERT_TRUE(exchangeHeld());
  ASSERT_TRUE(ControlFinder::byTitle(*delegate->window(), "Cancel").tap());
  EXPECT_EQ(screen->loginPopup(), nullptr);
  EXPECT_FALSE(gate->allLeft()) << "the close waited for the exchange";
}

TEST_F(AccountsSheetTest, ThePageBringsTheToolbarAndAddOpensTheSheet) {
  seedAccounts({"ann"});
  verify({"ann"});
  launch();
  auto screen = openHoldingScreen();
  ASSERT_NE(screen->toolBar(), nullptr);
  std::vector<std::string> titles;
  for (const auto& item : screen->toolBar()->items())
    if (!item->isSpace()) titles.push_back(item->title());
  EXPECT_EQ(titles, (std::vector<std::string>{"Edit", "Refresh", "Add", "Done"}));
  EXPECT_EQ(screen->tableView()->dataSource(), screen.get());
  ASSERT_TRUE(platform::ui::TestDriver::tap(*screen->addButton()));
  ASSERT_NE(screen->loginPopup(), nullptr);
  EXPECT_EQ(screen->loginPopup()->targetUserName(), "");
  EXPECT_TRUE(delegate->didChangeAccount());
  ASSERT_TRUE(exchangeHeld());
  ASSERT_TRUE(ControlFinder::byTitle(*delegate->window(), "Cancel").tap());
  EXPECT_EQ(screen->loginPopup(), nullptr);
  EXPECT_FALSE(gate->allLeft()) << "the close waited for the exchange";
  // Edit toggles deleting through the same bar.
  ASSERT_TRUE(platform::ui::TestDriver::tap(*screen->editButton()));
  EXPECT_TRUE(screen->tableView()->isEditing());
  EXPECT_EQ(screen->editButton()->title(), "Done");
}

TEST_F(AccountsScreenTest, AccountsFromBeforeWebSignInShowTheNoticeWithDoneDisabled) {
  seedAccounts({"ann"});
  launch();  // firstLaunchAfterOAuthStuff unset: every account signs in again
  auto screen = presentedAccounts();
  ASSERT_NE(screen, nullptr);
  screen->viewDidAppear(false);
  EXPECT_FALSE(screen->doneButton()->isEnabled());
  auto alerts = platform::ui::AlertView::visibleAlerts();
  ASSERT_FALSE(alerts.empty());
  EXPECT_EQ(alerts.back()->title(), "Notice");
  EXPECT_EQ(alerts.back()->message(), AccountsViewController::kSignAgainMessage);
  for (std::size_t i = 0; i < alerts.size(); ++i) EXPECT_TRUE(platform::ui::ControllerTestDriver::answerAlert("OK"));
  EXPECT_TRUE(platform::ui::AlertView::visibleAlerts().empty());
}

TEST_F(AccountsScreenTest, ARowShowsItsOwnAccountsBioOrNone) {
  seedAccounts({"ann", "bob"});
  verify({"ann", "bob"});
  {
    DBHandlerUpdate handler;
    handler.setAvatarFetcher([](const std::string&) { return std::nullopt; });
    Value ann = serviceUser("ann", 1001);
    ann.asDictionary()->set("description", "\"Quoted\" שלום 🎉");
    handler.updateAccount(ann);
  }
  launch();
  auto screen = openScreen();
  auto& table = *screen->tableView();
  auto first = screen->cellForRow(table, IndexPath::forRow(0, 0));
  EXPECT_EQ(labelText(*first, AccountsViewController::kBioTag), "\"Quoted\" שלום 🎉");
  EXPECT_EQ(labelText(*first, AccountsViewController::kScreenNameTag), "@ann");
  EXPECT_EQ(labelText(*first, AccountsViewController::kFollowersTag), "2");
  auto second = screen->cellForRow(table, IndexPath::forRow(1, 0));
  EXPECT_EQ(labelText(*second, AccountsViewController::kBioTag), "");
}

TEST_F(AccountsScreenTest, TheScreenAndItsLabelFollowTheTheme) {
  using platform::graphics::Color;
  seedAccounts({"ann"});
  verify({"ann"});
  launch();
  struct Case {
    int theme;
    bool dark;
  };
  // Only the first theme gives this screen its dark look.
  for (Case c : {Case{0, true}, Case{1, false}, Case{2, false}}) {
    SCOPED_TRACE(c.theme);
    delegate->setTheme(c.theme);
    auto screen = openScreen();
    auto label = screen->accountsLabel();
    ASSERT_NE(label, nullptr);
    Color background = c.dark ? Color::fromWhite(0.08) : Color::white();
    EXPECT_EQ(screen->view()->backgroundColor(), background);
    EXPECT_EQ(screen->tableView()->backgroundColor(), background);
    ASSERT_TRUE(VeltrinHDAppDelegate::CellSep().has_value());
    EXPECT_EQ(screen->tableView()->separatorColor(), *VeltrinHDAppDelegate::CellSep());
    EXPECT_EQ(screen->toolBar()->hasTintColor(), c.dark);
    if (c.dark) {
      EXPECT_EQ(screen->toolBar()->tintColor(), *VeltrinHDAppDelegate::navBarTintColor());
    }
    EXPECT_EQ(label->textColor(), c.dark ? Color::fromWhite(0.9) : Color::fromWhite(0.4));
    EXPECT_TRUE(label->hasShadow());
    EXPECT_EQ(label->shadowColor(), c.dark ? Color::black() : Color::fromWhite(1, 0.5));
    tabs().dismissModalViewControllerAnimated(false);
  }
}

TEST_F(AccountsScreenTest, TheLabelSitsCentredOnTheToolbarWithoutTakingItsTaps) {
  seedAccounts({"ann"});
  verify({"ann"});
  launch();
  auto screen = openScreen();
  auto label = screen->accountsLabel();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Accounts");
  EXPECT_EQ(label->superview(), screen->toolBar().get());
  EXPECT_EQ(label->textAlignment(), platform::graphics::TextAlignment::Center);
  EXPECT_EQ(label->backgroundColor(), platform::graphics::Color::clear());
  EXPECT_FALSE(label->isUserInteractionEnabled());
  // Centred on the bar and clear of its items, in a sheet's width, upright and turned to landscape.
  for (double width : {540.0, 768.0, 1024.0}) {
    SCOPED_TRACE(width);
    screen->view()->setFrame(platform::ui::Rect(0, 0, width, 600));
    ASSERT_EQ(screen->toolBar()->bounds().size.width, width);
    screen->toolBar()->layoutIfNeeded();
    const auto frame = label->frame();
    EXPECT_EQ(frame.origin.x + frame.size.width / 2, width / 2);
    for (const auto& item : screen->toolBar()->items()) {
      if (item->isSpace()) continue;
      auto view = item->itemView();
      ASSERT_NE(view, nullptr);
      const auto f = view->frame();
      EXPECT_TRUE(f.origin.x + f.size.width <= frame.origin.x || f.origin.x >= frame.origin.x + frame.size.width)
          << item->title();
      EXPECT_LE(f.origin.x + f.size.width, width) << item->title();
    }
  }
  // The bar's own buttons still answer.
  ASSERT_TRUE(platform::ui::TestDriver::tap(*screen->editButton()));
  EXPECT_TRUE(screen->tableView()->isEditing());
}

// The sheet opens in a navigation controller whose bars take the look's tint (the dark look has one;
// the light one leaves the platform's).
TEST_F(AccountsSheetTest, AddOpensTheSheetUnderBarsTintedByTheLook) {
  seedAccounts({"ann"});
  verify({"ann"});
  launch();
  for (int theme : {0, 1}) {
    SCOPED_TRACE(theme);
    delegate->setTheme(theme);
    auto screen = openHoldingScreen();
    platform::ui::TestDriver::layoutAndDisplayWindows();
    ASSERT_TRUE(ControlFinder::byTitle(*delegate->window(), "Add").tap());
    auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(screen->modalViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->topViewController(), screen->loginPopup());
    EXPECT_EQ(navigation->delegate(), screen->loginPopup().get());
    auto tint = VeltrinHDAppDelegate::navBarTintColor();
    EXPECT_EQ(tint.has_value(), theme == 0);
    if (tint) {
      EXPECT_EQ(navigation->navigationBar()->tintColor(), *tint);
      EXPECT_EQ(navigation->toolbar()->tintColor(), *tint);
    }
    ASSERT_TRUE(ControlFinder::byTitle(*delegate->window(), "Cancel").tap());
    tabs().dismissModalViewControllerAnimated(false);
  }
}

// The bundle image a row's background view shows.
std::string backgroundImage(const std::shared_ptr<platform::ui::View>& view) {
  auto image = std::dynamic_pointer_cast<platform::ui::ImageView>(view);
  return image ? image->image().bundleName() : "(none)";
}

TEST_F(AccountsScreenTest, RowsShowTheirAvatarsCountsAndFooterAndMarkTheActiveAccount) {
  seedAccounts({"ann", "bob"});
  verify({"ann", "bob"});
  launch();
  // Ann's avatar is stored with her account (shown as it is); Bob's waits in the image cache and is drawn
  // into the rounded 72 × 72 square.
  delegate->accountsInfo()[0]->setPImage(platform::graphics::Image::create(48, 48));
  delegate->accountsInfo()[1]->setProfileImageURL(DecodedText("http://img/bob.png"));
  delegate->imageStore()["http://img/bob.png"] =
      std::make_shared<const platform::graphics::Image>(platform::graphics::Image::create(100, 100));
  auto screen = openScreen();
  auto& table = *screen->tableView();
  auto ann = screen->cellForRow(table, IndexPath::forRow(0, 0));
  auto bob = screen->cellForRow(table, IndexPath::forRow(1, 0));
  EXPECT_EQ(labelText(*bob, AccountsViewController::kScreenNameTag), "@bob");
  EXPECT_EQ(labelText(*bob, AccountsViewController::kFollowingTag), "1");
  EXPECT_EQ(labelText(*bob, AccountsViewController::kFollowersTag), "2");
  EXPECT_EQ(labelText(*bob, AccountsViewController::kUpdatesTag), "3");
  EXPECT_EQ(labelText(*bob, AccountsViewController::kFavoritesTag), "4");
  auto name = bob->contentView()->viewWithTagAs<platform::ui::Label>(AccountsViewController::kNameTag);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->font().fontName(), "Helvetica-Bold");
  EXPECT_EQ(name->textColor(), *VeltrinHDAppDelegate::CellFontColor());
  EXPECT_EQ(name->highlightedTextColor(), platform::graphics::Color::white());

  // Each row's avatar view carries its row; the shadow lies behind it.
  auto avatarImage = [&](platform::ui::TableViewCell& cell, int row) {
    auto avatar = cell.contentView()->viewWithTag(AccountsViewController::kAvatarTagBase + row);
    auto picture = avatar ? avatar->viewWithTagAs<platform::ui::ImageView>(8) : nullptr;
    return picture ? picture->image() : platform::graphics::Image();
  };
  EXPECT_EQ(avatarImage(*ann, 0).size(), (platform::graphics::Size{48, 48}));
  EXPECT_EQ(avatarImage(*bob, 1).size(), (platform::graphics::Size{72, 72}));
  EXPECT_EQ(ControlFinder::all(*bob->contentView(), ControlFinder::Query::image("topShadow.png")).size(), 1u);

  // The active account's row is marked; every row highlights alike.
  EXPECT_EQ(backgroundImage(ann->backgroundView()), "cellBackDark.png");
  EXPECT_EQ(backgroundImage(bob->backgroundView()), VeltrinHDAppDelegate::CellBackGround());
  EXPECT_EQ(backgroundImage(bob->selectedBackgroundView()), "cellBackSelected.png");

  // The footer has room for its text whole.
  auto footer = table.tableFooterView();
  ASSERT_NE(footer, nullptr);
  ASSERT_FALSE(footer->subviews().empty());
  auto label = std::dynamic_pointer_cast<platform::ui::Label>(footer->subviews().front());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), AccountsViewController::kFooterText);
  EXPECT_EQ(label->numberOfLines(), 8);
  EXPECT_EQ(label->textAlignment(), platform::graphics::TextAlignment::Center);
  EXPECT_EQ(label->font().fontName(), "Helvetica");

  // A tap on Bob's row makes him active: kept at once, and his row is the marked one from then on.
  platform::ui::TestDriver::layoutAndDisplayWindows();
  ControlFinder::byTag(*delegate->window(), AccountsViewController::kAvatarTagBase + 1).tap();
  ASSERT_TRUE(clock.runUntil([&] { return !screen->isSwitching() && delegate->activeUsername() == "bob"; }));
  EXPECT_EQ(defaults().integerForKey(SettingsKeys::savedAccount), 1);
  clock.advance(AccountsViewController::kNoticeCloseDelay);
  auto again = openScreen();
  auto& rows = *again->tableView();
  EXPECT_EQ(backgroundImage(again->cellForRow(rows, IndexPath::forRow(1, 0))->backgroundView()), "cellBackDark.png");
  EXPECT_EQ(backgroundImage(again->cellForRow(rows, IndexPath::forRow(0, 0))->backgroundView()),
            VeltrinHDAppDelegate::CellBackGround());
}

// A row swiped across shows its Delete button, and its counts make room for it: each title and value
// draws as much of itself beside the button as it did before, none of it under the button.
TEST_F(AccountsScreenTest, ARowsDeleteButtonLeavesItsCountsInSight) {
  seedAccounts({"ann", "bob"});
  verify({"ann", "bob"});
  launch();
  // Counts as wide as a busy account's, which reach the row's right end.
  auto& bob = *delegate->accountsInfo()[1];
  bob.setFriends(123456);
  bob.setFollowers(234567);
  bob.setStatusCount(345678);
  bob.setFavesCount(456789);
  auto screen = openScreen();
  platform::ui::TestDriver::layoutAndDisplayWindows();
  auto& table = *screen->tableView();
  auto cell = table.cellForRow(IndexPath::forRow(1, 0));
  ASSERT_NE(cell, nullptr);
  const std::vector<int> counts = {55, 56, 59, 61,  // the titles
                                   AccountsViewController::kFollowingTag, AccountsViewController::kFollowersTag,
                                   AccountsViewController::kUpdatesTag, AccountsViewController::kFavoritesTag};
  // The ink a count shows in `area` of the window: the screen drawn with it and without it.
  auto inkOf = [&](int tag, const platform::graphics::Rect& area) {
    auto label = cell->contentView()->viewWithTag(tag);
    if (!label) return -1;
    platform::ui::TestDriver::layoutAndDisplayWindows();
    const auto with = platform::display::Screenshot::capture("9:41");
    label->setHidden(true);
    const auto without = platform::display::Screenshot::capture("9:41");
    label->setHidden(false);
    return InkMask::difference(with, without, area).inked();
  };
  const auto row = cell->convertRectToView(cell->bounds(), nullptr);
  std::vector<int> before;
  for (int tag : counts) before.push_back(inkOf(tag, row));

  // A finger across the row from its avatar.
  auto avatar = ControlFinder::byTag(*delegate->window(), AccountsViewController::kAvatarTagBase + 1);
  ASSERT_TRUE(avatar.drag({250, 0}));
  platform::ui::TestDriver::layoutAndDisplayWindows();
  ASSERT_TRUE(cell->showingDeleteConfirmation());
  const auto button = cell->convertRectToView(cell->deleteConfirmationButtonFrame(), nullptr);
  for (std::size_t i = 0; i < counts.size(); ++i) {
    SCOPED_TRACE(counts[i]);
    ASSERT_GT(before[i], 0);
    EXPECT_GE(inkOf(counts[i], row), before[i] * 9 / 10);
    EXPECT_EQ(inkOf(counts[i], button), 0);
  }
  table.hideDeleteConfirmation();
}

// Accounts bearing the hostile names (right-to-left scripts, overrides, long ones): each row's name shows
// its glyphs whole on the screen as drawn, the descenders below its one-line frame and the dots of a letter
// at the frame's edge included: its ink on the screen is as wide and as high as its own drawing's laid over
// the screen without it, unclipped.
TEST_F(AccountsScreenTest, EachNameShowsItsGlyphsWhole) {
  using platform::graphics::Image;
  using platform::graphics::Rect;
  const auto& names = HostileNames::all();
  std::vector<std::string> accounts;
  for (std::size_t i = 0; i < names.size(); ++i) accounts.push_back("user" + std::to_string(i));
  seedAccounts(accounts);
  verify(accounts);
  launch();
  for (std::size_t i = 0; i < names.size(); ++i) delegate->accountsInfo()[i]->setName(DecodedText(names[i].name));
  auto screen = openScreen();
  platform::ui::TestDriver::layoutAndDisplayWindows();
  const Image with = platform::display::Screenshot::capture("9:41");
  const Rect everywhere(0, 0, with.pixelWidth(), with.pixelHeight());
  // The label's own drawing laid over the screen drawn without it, where the label stands, nothing clipped.
  auto overlaid = [](const platform::ui::View& label, const Image& without) {
    const platform::graphics::Size size{double(without.pixelWidth()), double(without.pixelHeight())};
    const Rect frame = label.convertRectToView(label.bounds(), nullptr);
    platform::graphics::GraphicsContext context(size);
    context.drawImage(without, Rect(0, 0, size.width, size.height));
    context.translateCTM(frame.minX() - label.bounds().minX(), frame.minY() - label.bounds().minY());
    if (const auto drawing = label.lastDrawing())
      for (const auto& command : drawing->commands()) context.record(command);
    return context.makeImage();
  };
  int read = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i].what);
    auto cell = screen->tableView()->cellForRow(IndexPath::forRow(int(i), 0));
    if (!cell) continue;  // below the screen
    auto label = cell->contentView()->viewWithTagAs<platform::ui::Label>(AccountsViewController::kNameTag);
    ASSERT_NE(label, nullptr);
    ASSERT_EQ(label->text(), names[i].name);
    label->setHidden(true);
    const Image without = platform::display::Screenshot::capture("9:41");
    label->setHidden(false);
    const Rect shown = InkMask::difference(with, without, everywhere).inkBounds();
    const Rect whole = InkMask::difference(overlaid(*label, without), without, everywhere).inkBounds();
    ASSERT_GT(whole.width(), 10) << "nothing drawn";
    EXPECT_NEAR(shown.width(), whole.width(), 1.5) << "cut at a side";
    EXPECT_NEAR(shown.height(), whole.height(), 1.5) << "cut above or below";
    ++read;
  }
  EXPECT_GE(read, 4) << "too few rows on the screen";
}

// The active account's row, as drawn in either look: its texts read at 3:1 against the background under
// them. The bio's grey reads at most 2.85:1 even on white, so in the light look it is left out.
TEST_F(AccountsScreenTest, TheActiveRowsTextsReadOnItsBackground) {
  seedAccounts({"ann", "bob"});
  verify({"ann", "bob"});
  launch();
  delegate->accountsInfo()[0]->setBio(DecodedText("Tea and trains"));
  struct Case {
    int theme;
    std::vector<int> tags;
  };
  const std::vector<int> common = {AccountsViewController::kNameTag, AccountsViewController::kScreenNameTag,
                                   55, 56, 59, 61,  // the count titles
                                   AccountsViewController::kFollowingTag, AccountsViewController::kFavoritesTag};
  std::vector<int> dark = common;
  dark.push_back(AccountsViewController::kBioTag);
  for (const Case& c : {Case{0, dark}, Case{1, common}}) {
    SCOPED_TRACE(c.theme);
    delegate->setTheme(c.theme);
    auto screen = openScreen();
    platform::ui::TestDriver::layoutAndDisplayWindows();
    auto cell = screen->tableView()->cellForRow(IndexPath::forRow(0, 0));
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->backgroundView(), nullptr);
    auto background = platform::display::ViewRenderer().renderToImage(*cell->backgroundView());
    for (int tag : c.tags) {
      SCOPED_TRACE(tag);
      auto label = cell->contentView()->viewWithTagAs<platform::ui::Label>(tag);
      ASSERT_NE(label, nullptr);
      const auto area = label->convertRectToView(label->bounds(), cell->backgroundView().get());
      const double ink = relativeLuminance(label->textColor());
      double worst = 21;
      for (double fx : {0.05, 0.5, 0.95}) {
        for (double fy : {0.1, 0.5, 0.9}) {
          const auto pixel = background.pixel(int(area.minX() + fx * area.width()), int(area.minY() + fy * area.height()));
          worst = std::min(worst, contrastRatio(ink, relativeLuminance(pixel.r / 255.0, pixel.g / 255.0, pixel.b / 255.0)));
        }
      }
      EXPECT_GE(worst, 3.0) << label->text();
    }
    tabs().dismissModalViewControllerAnimated(false);
  }
}

// The first launch against the stand-in service: the screen opens the sheet by itself, the user signs the
// demo account in on the page, and the callback completes it.
class FirstAccountTest : public AccountsScreenTest {
 protected:
  void SetUp() override {
    AccountsScreenTest::SetUp();
    std::string error;
    ASSERT_TRUE(standIn.start(&error)) << error;
  }
  // Launches with no account: the screen opens its sheet, which waits with its page for a callback.
  std::shared_ptr<AccountsViewController> launchToTheSheet() {
    launch();
    auto screen = presentedAccounts();
    if (!screen) return nullptr;
    screen->viewDidAppear(false);
    auto sheet = screen->loginPopup();
    if (!sheet || !realTime.runUntil([&] { return !sheet->pendingRequestToken().empty(); }, 30)) return nullptr;
    return screen;
  }
  // Demo account 0 allows the sheet's request token on the page; the callback URL reaches the program.
  std::optional<platform::foundation::URL> allowOnThePage(TwitterLoginPopup& sheet) {
    const auto& demo = service.demoAccounts().at(0);
    std::string location = standIn.authorize(sheet.pendingRequestToken(), demo.screenName, demo.password);
    auto url = platform::foundation::URL::parse(location);
    EXPECT_TRUE(url) << location;
    if (url) delegate->handleOpenURL(Application::shared(), *url);
    return url;
  }

  VirtualClock realTime{static_cast<double>(std::time(nullptr))};
  StandInService standIn;
  ServiceFixture& service = standIn.service;
};

TEST_F(FirstAccountTest, TheFirstAccountSignsInFromAnEmptyHome) {
  const auto& demo = service.demoAccounts().at(0);
  auto screen = launchToTheSheet();
  ASSERT_NE(screen, nullptr);
  auto url = allowOnThePage(*screen->loginPopup());
  ASSERT_TRUE(url);
  ASSERT_TRUE(realTime.runUntil([&] { return screen->loginPopup() == nullptr; }, 30));
  EXPECT_EQ(delegate->activeUsername(), demo.screenName);
  EXPECT_FALSE(delegate->noAccountsSet());
  EXPECT_EQ(defaults().integerForKey(SettingsKeys::firstLaunchAfterOAuthStuff), 1);
  Dictionary unverified = defaults().dictionaryForKey(SettingsKeys::accUnver);
  const Value* verified = unverified.get(demo.screenName);
  ASSERT_NE(verified, nullptr);
  EXPECT_EQ(verified->longLongValue(), 1);
  EXPECT_TRUE(screen->doneButton()->isEnabled());

  // Done closes the screen; a late callback then reaches nobody.
  ASSERT_TRUE(platform::ui::TestDriver::tap(*screen->doneButton()));
  EXPECT_EQ(tabs().modalViewController(), nullptr);
  delegate->handleOpenURL(Application::shared(), *url);
  EXPECT_FALSE(VeltrinHDAppDelegate::isNoticeShowing());
}

TEST_F(FirstAccountTest, CancelWithNoAccountOpensOneNewSheetWhosePageStillSignsIn) {
  auto screen = launchToTheSheet();
  ASSERT_NE(screen, nullptr);
  auto first = screen->loginPopup();
  const std::string firstToken = first->pendingRequestToken();

  ASSERT_TRUE(platform::ui::TestDriver::tap(*first->navigationItem()->leftBarButtonItem()));
  auto again = screen->loginPopup();
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first);
  // The cancelled sheet goes while the new one waits for its request token: the client the two share
  // stays with the new one.
  first.reset();
  ASSERT_TRUE(realTime.runUntil([&] { return !again->pendingRequestToken().empty(); }, 30));
  EXPECT_NE(again->pendingRequestToken(), firstToken);
  ASSERT_TRUE(again->webView()->request());
  EXPECT_EQ(queryValue(again->webView()->request()->url().absoluteString(), "oauth_token"), again->pendingRequestToken());
  EXPECT_EQ(platform::ui::ControllerTestDriver::topViewController(*delegate->window()), again);

  ASSERT_TRUE(allowOnThePage(*again));
  ASSERT_TRUE(realTime.runUntil([&] { return screen->loginPopup() == nullptr; }, 30));
  EXPECT_EQ(delegate->activeUsername(), service.demoAccounts().at(0).screenName);
}

// A start over a damaged accounts file: its alert first, then the sheet of a first sign-in, which stores
// the account into a new file; the damaged one stays aside as it was.
TEST_F(FirstAccountTest, AfterADamagedAccountsFileTheFirstSignInStoresIntoANewOne) {
  seedAccounts({"ann"});
  const std::string path = DBHandlerUpdate::accountsFilePath();
  const std::string damaged(8192, '\x5a');
  for (const char* suffix : {"-wal", "-shm"}) std::filesystem::remove(path + suffix);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
  defaults().setInteger(6, SettingsKeys::refreshMode);
  launch();
  ASSERT_EQ(platform::ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(presentedAccounts(), nullptr);
  ASSERT_TRUE(ControlFinder::byTitle(*delegate->window(), "OK").tap());

  std::shared_ptr<AccountsViewController> screen;
  ASSERT_TRUE(realTime.runUntil(
      [&] {
        screen = presentedAccounts();
        return screen && screen->loginPopup() && !screen->loginPopup()->pendingRequestToken().empty();
      },
      30))
      << "no sheet of a first sign-in opened";
  ASSERT_TRUE(allowOnThePage(*screen->loginPopup()));
  ASSERT_TRUE(realTime.runUntil([&] { return screen->loginPopup() == nullptr; }, 30));
  const auto& demo = service.demoAccounts().at(0);
  EXPECT_EQ(delegate->activeUsername(), demo.screenName);
  EXPECT_FALSE(delegate->noAccountsSet());

  platform::foundation::Error error;
  auto stored = DBHandlerUpdate().loadAccounts(&error);
  EXPECT_EQ(error.code, 0) << error.localizedDescription();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->username().text(), demo.screenName);
  std::ifstream kept(path + ".unreadable", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
}

}  // namespace
}  // namespace veltrin::testing
