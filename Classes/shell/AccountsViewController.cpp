/*
 * Shows the shared account list in a table and runs the switch from one account to another. A tap
 * either opens the sign-in sheet or starts a switch: the main thread sets the active user and
 * locks the controls, a detached thread reads the stored messages, and a block posted back to the
 * main thread swaps them into the app delegate and unlocks the controls. Deleting a row ends in
 * the same switch, to row 0, or in the sign-in sheet when no account is left. The list, the saved
 * index and the loaded data live in the app delegate; this screen keeps just its controls, the
 * open sheet and the switching flag.
 */
#include "AccountsViewController.h"

#include <algorithm>

#include "Classes/api/ConsumerKeys.h"
#include "Classes/shell/CustomLoginPopup.h"
#include "Classes/shell/SettingsKeys.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/UserDefaults.h"
#include "Classes/views/AsyncImageView.h"
#include "Classes/views/MyUILabel.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

using platform::foundation::RunLoop;
using platform::foundation::UserDefaults;
using platform::ui::BarButtonItem;
using platform::ui::IndexPath;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::TableView;

namespace {

// Dereferences the delegate without a null test, so it is for code that runs while the app
// delegate exists. The block that ends a load and enableUI fetch the pointer themselves and test
// it.
VeltrinHDAppDelegate& shared() { return *VeltrinHDAppDelegate::getDelegate(); }

using platform::graphics::Color;
using platform::graphics::Font;

// A row's label: clear background, one font and colour, white when highlighted unless said otherwise.
struct LabelLook {
  // The fields are filled by position in braced lists, so their order matters to each use. The
  // highlight colour comes last because most rows of text leave it at white.
  Font font;
  Color color;
  platform::ui::TextAlignment alignment = platform::ui::TextAlignment::Left;
  int lines = 1;
  int autoresizing = 0;
  Color highlighted = Color::white();
};

// The caller makes the label, so a subclass such as MyUILabel can be passed in as well. The tag is
// what setLabel later finds it by, so it has to be unique within the content view if the text is
// to change.
std::shared_ptr<Label> addLabel(platform::ui::View& content, std::shared_ptr<Label> label, int tag,
                                const LabelLook& look, const std::string& text = {}) {
  label->setTag(tag);
  label->setText(text);
  label->setFont(look.font);
  label->setTextColor(look.color);
  label->setHighlightedTextColor(look.highlighted);
  label->setTextAlignment(look.alignment);
  label->setNumberOfLines(look.lines);
  label->setAutoresizingMask(look.autoresizing);
  label->setBackgroundColor(Color::clear());
  content.addSubview(label);
  return label;
}

// A stretchable bundle image (left cap 0, top cap 2) in an image view, as a row's background.
std::shared_ptr<platform::ui::ImageView> rowBackground(const std::string& name) {
  auto view = std::make_shared<platform::ui::ImageView>();
  view->setImage(platform::graphics::Image::named(name).stretchable(0, 2));
  return view;
}

// Does nothing when the content view has no Label with this tag, so a cell lacking one of the
// labels is left as it is.
void setLabel(platform::ui::View& content, int tag, const std::string& text) {
  if (auto label = content.viewWithTagAs<Label>(tag)) label->setText(text);
}

// The stored data of one account, read off the main thread.
struct LoadedAccount {
  // The worker thread fills this completely before it posts the main-thread block, and from then
  // on just that block touches it, so no lock is needed. When the data in memory is already the
  // right one, the lists stay empty and are not copied over it.
  TimelineList statuses;
  TimelineList mentions;
  TimelineList favorites;
  DBHandlerUpdate::StoredMessages received;
  DBHandlerUpdate::StoredMessages sent;
};

}  // namespace

// The screen's file gives the page with its toolbar (Edit and Refresh on the left, Add and Done on the right,
// the screen's name centred between them) and the account list.
const platform::ui::InterfaceFile::Registration kAccountsViewControllerInterface(
    "Accounts", [](platform::ui::Responder* owner) -> platform::ui::InterfaceFile::Objects {
      // An owner of another class gets an empty object list and is left unchanged.
      auto* controller = dynamic_cast<AccountsViewController*>(owner);
      if (!controller) return {};
      auto page = std::make_shared<platform::ui::View>(Rect(0, 0, 768, 1004));
      page->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
      // The controller owns the buttons and the buttons own their actions, so a strong pointer
      // captured here would form a cycle and keep the screen alive for good. A tap after the
      // controller is gone finds the weak pointer empty and does nothing.
      std::weak_ptr<AccountsViewController> weak = controller->sharedAs<AccountsViewController>();
      auto button = [&](const std::string& title, void (AccountsViewController::*action)()) {
        auto item = BarButtonItem::withTitle(title);
        item->setAction(weak, [weak, action](BarButtonItem&) {
          if (auto self = weak.lock()) ((*self).*action)();
        });
        return item;
      };
      AccountsViewController::Outlets outlets;
      outlets.editButton = button("Edit", &AccountsViewController::startOrStopEditing);
      outlets.refreshButton = button("Refresh", &AccountsViewController::refreshAccounts);
      outlets.addButton = button("Add", &AccountsViewController::addAccount);
      outlets.doneButton = button("Done", &AccountsViewController::dismissView);
      controller->setCancelItem(outlets.doneButton);
      Rect bounds = page->bounds();
      outlets.toolBar = std::make_shared<platform::ui::Toolbar>(Rect{0, 0, bounds.size.width, 44});
      outlets.toolBar->setAutoresizingMask(platform::ui::View::FlexibleWidth);
      outlets.toolBar->setItems({outlets.editButton, outlets.refreshButton,
                                 BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace),
                                 outlets.addButton, outlets.doneButton});
      // Centred on the bar, between the items on either side; it takes no touches.
      constexpr double kLabelWidth = 200;
      // With the page 768 wide, x is (768 - 200) / 2 = 284 and the label spans 284 to 484. Both
      // side margins are flexible, so it stays centred when the bar changes width.
      outlets.accountsLabel = std::make_shared<Label>(Rect{(bounds.size.width - kLabelWidth) / 2, 0, kLabelWidth, 44});
      outlets.accountsLabel->setAutoresizingMask(platform::ui::View::FlexibleLeftMargin |
                                                 platform::ui::View::FlexibleRightMargin);
      outlets.accountsLabel->setText(AccountsViewController::kAccountsLabelText);
      outlets.accountsLabel->setFont(platform::graphics::Font("Helvetica-Bold", 20));
      outlets.accountsLabel->setTextAlignment(platform::graphics::TextAlignment::Center);
      outlets.accountsLabel->setBackgroundColor(platform::graphics::Color::clear());
      outlets.toolBar->addSubview(outlets.accountsLabel);
      page->addSubview(outlets.toolBar);
      // The table starts where the 44-point bar ends and takes the rest of the page: 1004 - 44 =
      // 960 points high.
      outlets.tableView = std::make_shared<TableView>(Rect{0, 44, bounds.size.width, bounds.size.height - 44});
      outlets.tableView->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
      outlets.tableView->setDataSource(weak);
      outlets.tableView->setDelegate(weak);
      page->addSubview(outlets.tableView);
      // viewDidLoad and applyTheme use the table and the toolbar without a null test, so the
      // outlets must be in place before either runs.
      controller->setOutlets(std::move(outlets));
      controller->setView(page);
      return {};
    });

AccountsViewController::AccountsViewController(OAuthExchange::Maker makeExchange)
    : ShellScreen("Accounts"), makeExchange_(std::move(makeExchange)) {}

AccountsViewController::~AccountsViewController() = default;

void AccountsViewController::setOutlets(Outlets outlets) {
  tableView_ = std::move(outlets.tableView);
  toolBar_ = std::move(outlets.toolBar);
  editButton_ = std::move(outlets.editButton);
  refreshButton_ = std::move(outlets.refreshButton);
  addButton_ = std::move(outlets.addButton);
  doneButton_ = std::move(outlets.doneButton);
  accountsLabel_ = std::move(outlets.accountsLabel);
}

void AccountsViewController::viewDidLoad() {
  OAConsumer consumer = ConsumerKeys::applicationConsumer();
  // One client serves each sign-in sheet this screen opens. That is why addAccount and
  // didSelectRow call forget() on it before they present a sheet: what an earlier sign-in left
  // behind must not carry over.
  oAuth_ = std::make_shared<OAuth>(consumer.key(), consumer.secret());
  needsReloading_ = false;
  setTitle("Accounts");
  applyTheme();
  auto footer = std::make_shared<platform::ui::View>(Rect{0, 0, 320, 100});
  footer->setAutoresizingMask(platform::ui::View::FlexibleWidth);
  addLabel(*footer, std::make_shared<Label>(Rect{10, 20, 300, 100}), 0,
           LabelLook{Font("Helvetica", 16), Color::fromWhite(0.5), platform::ui::TextAlignment::Center, kFooterLines,
                     platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleLeftMargin |
                         platform::ui::View::FlexibleRightMargin},
           kFooterText);
  tableView_->setTableFooterView(footer);
  // The request to reload is used up here, since a table that has just been loaded reads the
  // current account list anyway.
  if (shared().accountsNeedReloading()) shared().setAccountsNeedReloading(false);
  lastVisited_ = -1;
}

// Theme 0 is the dark look and any other number gets the light one. The bar is tinted in the dark
// look alone, and the separator and tint colours are optional: without a value, the control keeps
// the colour it has.
void AccountsViewController::applyTheme() {
  using platform::graphics::Color;
  if (auto separator = VeltrinHDAppDelegate::CellSep()) tableView_->setSeparatorColor(*separator);
  if (VeltrinHDAppDelegate::theTheme() == 0) {
    tableView_->setBackgroundColor(Color::fromWhite(0.08));
    view()->setBackgroundColor(Color::fromWhite(0.08));
    if (auto tint = VeltrinHDAppDelegate::navBarTintColor()) toolBar_->setTintColor(*tint);
    if (accountsLabel_) {
      accountsLabel_->setTextColor(Color::fromWhite(0.9));
      accountsLabel_->setShadowColor(Color::black());
    }
  } else {
    tableView_->setBackgroundColor(Color::white());
    view()->setBackgroundColor(Color::white());
    if (accountsLabel_) {
      accountsLabel_->setTextColor(Color::fromWhite(0.4));
      accountsLabel_->setShadowColor(Color::fromWhite(1, 0.5));
    }
  }
}

void AccountsViewController::viewDidAppear(bool) {
  // While the stored flag is 0 the notice shows on each appearance and Done stays disabled.
  // authorizationRequestDidSucceed ends this state by storing 1 and enabling the button again. The
  // alert has no delegate, so nothing here depends on how it is closed.
  if (UserDefaults::standardUserDefaults().integerForKey(SettingsKeys::firstLaunchAfterOAuthStuff) == 0) {
    doneButton_->setEnabled(false);
    auto alert = std::make_shared<platform::ui::AlertView>(kNoticeTitle, kSignAgainMessage,
                                                           std::weak_ptr<platform::ui::AlertViewDelegate>(), "OK",
                                                           std::vector<std::string>{});
    alert->show();
  }
  // Runs apart from the notice above, so both can happen in one appearance.
  // twitterLoginPopupDidCancel also calls this method directly to get here.
  if (shared().noAccountsSet()) addAccount();
}

// The screen registers itself first, so that the sign-in callback can reach handleOAuthVerifier,
// and clears the shared client before the sheet starts to use it. The empty target name means that
// no particular account is asked for; didSelectRow passes the tapped name instead.
void AccountsViewController::addAccount() {
  shared().setAccountViewControllerRef(sharedAs<AccountsViewController>());
  oAuth_->forget();
  presentLoginWithFlowType(0, "");
  shared().setDidChangeAccount(true);
}

void AccountsViewController::presentLoginWithFlowType(int flowType, const std::string& targetUserName) {
  // A sheet that is already up wins and the new request is dropped. loginPopup_ therefore has to
  // be reset whenever a sheet ends, or no other could open.
  if (loginPopup_) return;
  loginPopup_ = std::make_shared<CustomLoginPopup>(oAuth_, makeExchange_);
  loginPopup_->setOAuthCallbackUrl(TwitterLoginPopup::kCallbackURL);
  loginPopup_->setTargetUserName(targetUserName);
  loginPopup_->setFlowType(flowType);
  loginPopup_->setDelegate(sharedAs<AccountsViewController>());
  loginPopup_->setUiDelegate(sharedAs<AccountsViewController>());
  // The sheet is shown inside a navigation controller of its own, whose bars take the app's tint
  // if there is one.
  auto navigation = std::make_shared<platform::ui::NavigationController>(loginPopup_);
  if (auto tint = VeltrinHDAppDelegate::navBarTintColor()) {
    navigation->navigationBar()->setTintColor(*tint);
    navigation->toolbar()->setTintColor(*tint);
  }
  presentModalViewController(navigation, true);
}

void AccountsViewController::handleOAuthVerifier(const std::string& token, const std::string& verifier) {
  // A verifier that arrives after the sheet has ended is ignored.
  if (loginPopup_) loginPopup_->authorizeOAuthVerifier(token, verifier);
}

void AccountsViewController::twitterLoginPopupDidCancel(TwitterLoginPopup&) {
  // The sheet is calling this method on itself, so the local copy keeps it alive until the method
  // returns. The member is reset before the dismissal because that can bring viewDidAppear, which
  // may want to open a new sheet and would be turned away by the guard in
  // presentLoginWithFlowType.
  auto keep = loginPopup_;
  loginPopup_.reset();
  dismissModalViewControllerAnimated(true);
  // Without an account the screen cannot be left: the sheet opens again. Coming back on screen from
  // under the sheet has done so already; a second opening would clear the client the new sheet is using.
  if (!loginPopup_) viewDidAppear(true);
}

void AccountsViewController::twitterLoginPopupDidAuthorize(TwitterLoginPopup&) {
  // Kept alive and reset in the same order as on cancel. Here the screen is not asked to check for
  // a missing account afterwards.
  auto keep = loginPopup_;
  loginPopup_.reset();
  dismissModalViewControllerAnimated(true);
}

void AccountsViewController::authorizationRequestDidSucceed(TwitterLoginPopup& sheet) {
  auto& defaults = UserDefaults::standardUserDefaults();
  // The dictionary is read, extended and written back whole, so the entries of other accounts
  // survive. Despite the key's name, a value other than 0 marks an account as signed in:
  // didSelectRow switches to such an account directly and asks for a sign-in when the entry is 0
  // or absent.
  platform::foundation::Dictionary unverified = defaults.dictionaryForKey(SettingsKeys::accUnver);
  unverified.set(sheet.currentUserName(), 1);
  defaults.setObject(platform::foundation::Value(std::move(unverified)), SettingsKeys::accUnver);
  defaults.setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
  defaults.synchronize();
  doneButton_->setEnabled(true);
  // This ends the sheet's activity display but does not close the sheet;
  // twitterLoginPopupDidAuthorize does that.
  sheet.endPageActivity();
}

void AccountsViewController::reloadTable() {
  // The table is null until the interface file has been loaded, and a reload may be asked for
  // before then.
  if (tableView_) tableView_->reloadData();
}

void AccountsViewController::dismissView() { close(); }

void AccountsViewController::close() {
  // A callback arriving after the screen closed must not reach it.
  shared().setAccountViewControllerRef({});
  // With no presenter there is nothing to dismiss, and closing then amounts to giving up the
  // callback registration.
  if (presentingViewController()) dismissModalViewControllerAnimated(true);
}

// The count is read from the shared list on each call, so whoever changes that list must also
// reload the table or delete the matching row, or the two disagree.
int AccountsViewController::numberOfRows(TableView&, int) { return static_cast<int>(shared().accountsInfo().size()); }

std::shared_ptr<platform::ui::TableViewCell> AccountsViewController::cellForRow(TableView& table, const IndexPath& path) {
  using platform::ui::View;
  const bool dark = VeltrinHDAppDelegate::theTheme() == 0;
  auto cell = table.dequeueReusableCell("Cell");
  // Subviews are built once per cell and found again by tag on reuse. Colours that depend on the
  // theme are fixed at this point, while texts, avatar and backgrounds are set on each call
  // further down.
  if (!cell) {
    cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCell::Style::Default, "Cell");
    auto& content = *cell->contentView();
    auto shadow = std::make_shared<platform::ui::ImageView>(Rect{11, 12, 80, 80});
    shadow->setImage(platform::graphics::Image::named("topShadow.png"));
    content.addSubview(shadow);
    const Color nameHighlight = dark ? Color::white() : Color::darkGray();
    const Color countTitleColor(0.404, 0.455, 0.565, 1);
    addLabel(content, std::make_shared<Label>(Rect{100, 16, 205, 22}), kNameTag,
             LabelLook{Font("Helvetica-Bold", 22), VeltrinHDAppDelegate::CellFontColor().value_or(Color::black()),
                       platform::ui::TextAlignment::Left, 1, View::FlexibleWidth, nameHighlight});
    addLabel(content, std::make_shared<Label>(Rect{100, 42, 245, 20}), kScreenNameTag,
             LabelLook{Font("Helvetica", 18), countTitleColor, platform::ui::TextAlignment::Left, 1,
                       View::FlexibleWidth, nameHighlight});
    addLabel(content, std::make_shared<MyUILabel>(Rect{100, 70, 300, 60}), kBioTag,
             LabelLook{Font("Helvetica", 16), Color::fromWhite(0.6), platform::ui::TextAlignment::Left, 3,
                       View::FlexibleRightMargin, nameHighlight},
             "bio");
    // The three arrays run in parallel, so an entry added to one needs a partner in the others and
    // a higher loop limit. The value tags are the ones setLabel uses below.
    const char* titles[] = {"Following   :   ", "Followers   :   ", "Updates   :   ", "Favorites   :   "};
    const int titleTags[] = {55, 56, 59, 61};
    const int valueTags[] = {kFollowingTag, kFollowersTag, kUpdatesTag, kFavoritesTag};
    for (int i = 0; i < 4; ++i) {
      // Gives y = 15, 45, 75 and 105; the last label ends at 125, inside the row height of 140.
      double y = 15 + 30 * i;
      addLabel(content, std::make_shared<Label>(Rect{120, y, 100, 20}), titleTags[i],
               LabelLook{Font("Helvetica", 16), countTitleColor, platform::ui::TextAlignment::Right, 1,
                         View::FlexibleLeftMargin},
               titles[i]);
      addLabel(content, std::make_shared<Label>(Rect{220, y, 100, 20}), valueTags[i],
               LabelLook{Font("HelveticaNeue-Bold", 20), Color::fromWhite(dark ? 0.9 : 0.25),
                         platform::ui::TextAlignment::Left, 1, View::FlexibleLeftMargin});
    }
  }
  const auto& accounts = shared().accountsInfo();
  // A row outside the list gets the cell back without being filled in, instead of an index past
  // the end.
  if (path.row < 0 || path.row >= static_cast<int>(accounts.size())) return cell;
  const UserAccount& account = *accounts[path.row];
  auto& content = *cell->contentView();
  setLabel(content, kNameTag, account.name().text());
  setLabel(content, kScreenNameTag, "@" + account.username().text());
  setLabel(content, kFollowingTag, std::to_string(account.friends()));
  setLabel(content, kFollowersTag, std::to_string(account.followers()));
  setLabel(content, kUpdatesTag, std::to_string(account.statusCount()));
  setLabel(content, kFavoritesTag, std::to_string(account.favesCount()));
  // A reused row shows its own account's bio or none, never the one it showed before.
  setLabel(content, kBioTag, account.bio().text());

  // The avatar view carries its row in its tag, so a download still running for another row never lands here.
  auto avatar = content.viewWithTagAs<AsyncImageView>(kAvatarTagBase + path.row);
  if (!avatar) {
    // For example, a cell last used for row 1 holds an avatar tagged 201; asked for row 4 it finds
    // no 204, so the old view goes and a new one is made. The labels stay, as their tags are all
    // below 200. The views are collected first because removing them inside the loop would change
    // the list being walked.
    std::vector<std::shared_ptr<View>> stale;
    for (const auto& sub : content.subviews())
      if (sub->tag() >= kAvatarTagBase) stale.push_back(sub);
    for (const auto& sub : stale) sub->removeFromSuperview();
    avatar = std::make_shared<AsyncImageView>(Rect{15, 15, AsyncImageView::kAvatarSide, AsyncImageView::kAvatarSide});
    avatar->setTag(kAvatarTagBase + path.row);
    auto picture = std::make_shared<platform::ui::ImageView>(Rect{0, 0, AsyncImageView::kAvatarSide,
                                                                  AsyncImageView::kAvatarSide});
    picture->setTag(AsyncImageView::kImageViewTag);
    avatar->addSubview(picture);
    content.addSubview(avatar);
  }
  auto picture = avatar->viewWithTagAs<platform::ui::ImageView>(AsyncImageView::kImageViewTag);
  const std::string url = account.profileImageURL().text();
  auto& cache = shared().imageStore();
  // The picture comes from the first source that has one: the account's own image, used as it is,
  // then the shared cache under the profile URL, drawn into the row's shape, and last a download.
  // An account with no image and an empty URL starts no download.
  if (!account.pImage().isNull()) {
    if (picture) picture->setImage(account.pImage());
  } else if (auto cached = cache.find(url); cached != cache.end() && cached->second) {
    if (picture) picture->setImage(convertImage(*cached->second));
  } else if (!url.empty()) {
    avatar->loadImageFromURL(url);
  }
  if (picture) picture->setFrame(Rect{0, 0, AsyncImageView::kAvatarSide, AsyncImageView::kAvatarSide});

  // The active account's row is marked by its background.
  cell->setSelectedBackgroundView(rowBackground(dark ? "cellBackSelected.png" : "cellBackSelected2.png"));
  // The comparison is by position, not by name, so the saved index has to be updated before the
  // row is drawn again.
  const bool active = path.row == shared().savedAccount();
  cell->setBackgroundView(rowBackground(active ? (dark ? "cellBackDark.png" : "cellBack2Mention.png")
                                               : VeltrinHDAppDelegate::CellBackGround()));
  return cell;
}

platform::graphics::Image AccountsViewController::convertImage(const platform::graphics::Image& image) {
  return AsyncImageView::convertImage(image);
}

void AccountsViewController::didSelectRow(TableView&, const IndexPath& path) {
  auto& accounts = shared().accountsInfo();
  // While a switch is running, further taps are dropped, so two loads started by taps cannot
  // overlap.
  if (switching_ || path.row < 0 || path.row >= static_cast<int>(accounts.size())) return;
  const std::string name = accounts[path.row]->username().text();
  auto unverified = UserDefaults::standardUserDefaults().dictionaryForKey(SettingsKeys::accUnver);
  // Stays 0 when the dictionary has no entry for this name, so an account never signed in here is
  // treated like one stored with 0. With the 1 that a successful sign-in stores, the tap goes on
  // to beginSwitch.
  long long verified = 0;
  if (const auto* entry = unverified.get(name)) verified = entry->longLongValue();
  if (verified == 0) {
    shared().setAccountViewControllerRef(sharedAs<AccountsViewController>());
    oAuth_->forget();
    presentLoginWithFlowType(0, name);
    shared().setDidChangeAccount(true);
    return;
  }
  // Stores the row as the saved account and closes the screen when the data is in.
  beginSwitch(path.row, true, true);
}

// Runs on the main thread and needs a valid index, since at() throws otherwise; didSelectRow
// checks the range and commitEditingStyle makes sure the list is not empty. What is locked here is
// released by enableUI, which the posted block calls at the end of the load.
void AccountsViewController::beginSwitch(int index, bool setSavedAccount, bool dismissWhenDone) {
  auto& state = shared();
  auto account = state.accountsInfo().at(index);
  const std::string name = account->username().text();
  VeltrinHDAppDelegate::showNotification(kLoadingNotice, view().get());
  toolBar_->setUserInteractionEnabled(false);
  doneButton_->setEnabled(false);
  view()->setUserInteractionEnabled(false);
  state.setActiveUser(account);
  // After a deletion this is skipped, because commitEditingStyle has already stored index 0.
  if (setSavedAccount) {
    state.setSavedAccount(index);
    // Kept at once: the next start comes back on the chosen account, however this run ends.
    auto& defaults = UserDefaults::standardUserDefaults();
    defaults.setInteger(index, SettingsKeys::savedAccount);
    defaults.synchronize();
  }
  state.setActiveUsername(name);
  state.setActivePassword(account->password().text());
  state.setMyMentionString("@" + name);
  // Has to follow setSavedAccount: cellForRow compares each row with the saved index to choose its
  // background, so an earlier reload would still mark the old account.
  tableView_->reloadSections({0}, TableView::RowAnimation::None);
  tableView_->deselectRow(IndexPath::forRow(index, 0), true);
  state.userLists().clear();
  // Set before the thread starts, so taps and deletions are refused for the whole load. The
  // delegate's own loading flag is separate and is cleared even if this screen has gone by then.
  switching_ = true;
  state.setAccountSwitchLoading(true);

  if (dismissWhenDone) {
    switchingAccount2(name);
  } else {
    switchingAccount(name);
  }
}

void AccountsViewController::switchingAccount(const std::string& name) { loadAccountOffMainThread(name, false); }

void AccountsViewController::switchingAccount2(const std::string& name) { loadAccountOffMainThread(name, true); }

void AccountsViewController::loadAccountOffMainThread(const std::string& name, bool dismissWhenDone) {
  auto& state = shared();
  // Picking the account whose data is already in memory needs no reading. The thread and the
  // posted block run all the same, so the switch ends along one path in both cases.
  const bool reload = state.recentDataBelongsTo() != name || !state.accountLoaded();
  // The screen may go away during the load, so the thread holds it weakly. The name is captured as
  // a copy, because the caller's string may be gone by the time the thread reads it.
  std::weak_ptr<AccountsViewController> weak = sharedAs<AccountsViewController>();
  platform::foundation::Thread::detach([weak, name, reload, dismissWhenDone] {
    auto loaded = std::make_shared<LoadedAccount>();
    if (reload) {
      // A connection of the thread's own: the main thread keeps the shared handle.
      DBHandlerUpdate reader;
      loaded->statuses = reader.loadStoredTweets(name);
      loaded->mentions = reader.loadStoredMentions(name);
      loaded->received = reader.loadStoredDMs(name);
      loaded->sent = reader.loadStoredDMsSent(name);
      loaded->favorites = reader.loadStoredFaves(name);
    }
    RunLoop::main().post([weak, name, reload, dismissWhenDone, loaded] {
      // Fetched again and tested, as the app delegate may no longer exist when this block runs.
      auto* state = VeltrinHDAppDelegate::getDelegate();
      if (state) {
        if (reload) {
          // Swapped in in one step, so no main-thread user sees half an account.
          state->setActiveUserLists({});
          state->statuses() = std::move(loaded->statuses);
          state->DMsReadOrNot() = std::move(loaded->received.readFlags);
          state->mentions() = std::move(loaded->mentions);
          state->activeAccountDMs() = std::move(loaded->received.messages);
          state->activeAccountDMsSent() = std::move(loaded->sent.messages);
          state->favorites() = std::move(loaded->favorites);
          state->userLists().clear();
          // Records whose data is now in memory. The next switch compares this name and the loaded
          // flag to decide whether it has to read the store.
          state->setRecentDataBelongsTo(name);
          state->setAccountLoaded(true);
          state->setDidChangeAccount(true);
          // Emptied along with the old account's data, so rows drawn from now on cannot take an
          // avatar from the cache until it is filled again.
          state->imageStore().clear();
        }
        state->setAccountSwitchLoading(false);
      }
      // Tested just now, after the delegate was updated: the new account's data takes effect even
      // when the screen is gone, and only the unlocking of its controls is left out.
      auto self = weak.lock();
      if (!self) return;
      if (dismissWhenDone) {
        self->enableUI2();
      } else {
        self->enableUI();
      }
    });
  });
}

// Undoes the locks of beginSwitch: the switching flag, Done, the toolbar and the view.
// resetAccounts is called only if an account's data is in memory.
void AccountsViewController::enableUI() {
  switching_ = false;
  doneButton_->setEnabled(true);
  toolBar_->setUserInteractionEnabled(true);
  view()->setUserInteractionEnabled(true);
  auto* state = VeltrinHDAppDelegate::getDelegate();
  if (state && state->accountLoaded()) state->resetAccounts();
  // The notice is hidden 0.2 seconds later, and enableUI2 closes the screen before that time is
  // up. The delayed block holds the view weakly, so it does not prolong the view's life and does
  // nothing if the view is gone.
  std::weak_ptr<platform::ui::View> host = view();
  RunLoop::main().performAfter(kNoticeCloseDelay, [host] {
    if (auto view = host.lock()) VeltrinHDAppDelegate::hideNotification(view.get());
  });
}

// The controls are released before the screen closes, so a controller that is kept and shown again
// is not left locked.
void AccountsViewController::enableUI2() {
  enableUI();
  close();
}

void AccountsViewController::commitEditingStyle(TableView& table, platform::ui::TableViewCell::EditingStyle style,
                                                const IndexPath& path) {
  // Deletion is refused during a switch because it would start a second one and move the indices
  // the first relies on.
  if (style != platform::ui::TableViewCell::EditingStyle::Delete || switching_) return;
  auto& state = shared();
  auto& accounts = state.accountsInfo();
  if (path.row < 0 || path.row >= static_cast<int>(accounts.size())) return;
  // Whichever row is removed, the first account becomes the active one. With three accounts and
  // row 1 active, deleting row 2 still stores 0 and ends in a switch to row 0.
  state.setSavedAccount(0);
  auto& defaults = UserDefaults::standardUserDefaults();
  defaults.setInteger(0, SettingsKeys::savedAccount);
  defaults.synchronize();
  // This copy of the pointer keeps the account alive after it leaves the list. It is also what the
  // search below looks for, since the row number may mean another account once the store has
  // changed the list.
  auto removed = accounts[path.row];
  state.dbHandler()->deleteAccount(removed->username().text(), false);
  table.beginUpdates();
  // The store may already have dropped it from the shared list.
  auto at = std::find(accounts.begin(), accounts.end(), removed);
  if (at != accounts.end()) accounts.erase(at);
  // By endUpdates the list must be exactly one shorter, because numberOfRows is read from it and
  // has to agree with the one deleted row.
  table.deleteRows({path}, TableView::RowAnimation::Left);
  table.endUpdates();
  if (accounts.empty()) {
    // viewDidAppear reads this flag, so cancelling the sheet that opens next brings it up again.
    // There is no account left to switch to, hence the return.
    state.setNoAccountsSet(true);
    addAccount();
    return;
  }
  // The saved index is already stored, and the screen stays open so that more rows can be deleted.
  beginSwitch(0, false, false);
}

void AccountsViewController::refreshAccounts() {
  auto& state = shared();
  // Without an active user no request is sent and the button stays enabled.
  if (!state.activeUsername()) return;
  refreshButton_->setEnabled(false);
  for (const auto& account : state.accountsInfo()) {
    // One request per account, each with its own call of accountInfoReceived, so the replies are
    // handled independently and in whatever order they come.
    auto request = TwitterClient::create(sharedAs<AccountsViewController>(), &AccountsViewController::accountInfoReceived);
    request->getUser(account->username().text());
  }
}

void AccountsViewController::accountInfoReceived(TwitterClient& request, TwitterClient::Result reply) {
  // Enabled before the reply is looked at, so a failed request does not leave the button disabled.
  refreshButton_->setEnabled(true);
  // An error, an empty result or a reply that is not a dictionary leaves the stored account and
  // the table unchanged.
  if (request.hasError() || !reply || !reply->asDictionary()) return;
  shared().dbHandler()->updateAccount(*reply);
  reloadTable();
}

void AccountsViewController::startOrStopEditing() {
  // The table's own editing state decides, with no flag kept beside it. The button's title names
  // what the next tap will do.
  if (tableView_->isEditing()) {
    editButton_->setTitle("Edit");
    tableView_->setEditing(false, true);
  } else {
    editButton_->setTitle("Done");
    tableView_->setEditing(true, true);
  }
}

}  // namespace veltrin
