// The refresh timer, the application's lifecycle and the tab bar.
#include <algorithm>

#include "Classes/compose/ComposeView.h"
#include "Classes/shell/ComposeServices.h"
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DraftSaves.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TabBar.h"

namespace veltrin {

using platform::foundation::Timer;
using platform::foundation::UserDefaults;

// Both the repeating timer and didBecomeActive come through here. Nothing is fetched while an
// account switch is still loading, and a tab that has no screen is skipped.
void VeltrinHDAppDelegate::autoRefresh() {
  if (accountSwitchLoading_) return;
  if (TabScreen* home = tabScreen(0)) home->getTimeline();
  if (TabScreen* mentions = tabScreen(1)) mentions->getTimeline();
  if (TabScreen* messages = tabScreen(2)) messages->getMessages();
}

// Calling this with a timer already set changes nothing, so a running timer keeps the interval it
// was started with. A new refreshMode takes effect through resetTimer, which drops the old timer
// first.
void VeltrinHDAppDelegate::scheduleRefreshTimerIfStopped() {
  if (updateTweetsTimer_) return;
  // The repeating timer holds its closure, so a strong pointer in it would keep the delegate
  // alive. With the weak one, a tick after the delegate has gone does nothing.
  std::weak_ptr<VeltrinHDAppDelegate> weakSelf = sharedAs<VeltrinHDAppDelegate>();
  // refreshMode counts minutes here: 5 gives 300 seconds between ticks.
  updateTweetsTimer_ = Timer::schedule(refreshMode * 60.0, true, [weakSelf](Timer&) {
    if (auto self = weakSelf.lock()) self->autoRefresh();
  });
}

void VeltrinHDAppDelegate::resetTimer() {
  if (updateTweetsTimer_) updateTweetsTimer_->invalidate();
  // Clearing the pointer matters as much as invalidating the timer, because
  // scheduleRefreshTimerIfStopped returns early while the pointer is set.
  updateTweetsTimer_.reset();
  if (refreshMode <= 5) scheduleRefreshTimerIfStopped();
}

void VeltrinHDAppDelegate::resetAccounts() {
  for (int index = 0; index < kTabCount; ++index) {
    if (TabScreen* screen = tabScreen(index)) screen->changeAccounts();
  }
}

void VeltrinHDAppDelegate::resetViews() {
  // Index 2, the messages tab in autoRefresh, is not reloaded here.
  for (int index : {0, 1, 3, 4, 5}) {
    if (TabScreen* screen = tabScreen(index)) screen->reloadTable();
  }
}

void VeltrinHDAppDelegate::changeBadges() {
  if (badges != 1) return;
  for (int index : {0, 1, 2}) {
    if (TabScreen* screen = tabScreen(index)) screen->clearBadges();
  }
}

void VeltrinHDAppDelegate::playSound() {
  if (soundOnOff == 1) platform::ui::SystemSound::playSystemSound(topClick_);
}

// Runs from the one-shot timer that each counted tap starts, and so closes the double-tap window.
void VeltrinHDAppDelegate::updateTapCount() { tapCount_ = 0; }

void VeltrinHDAppDelegate::tabBarControllerDidSelectViewController(platform::ui::TabBarController& tabs,
                                                                   ViewController& screen) {
  // The index is stored before the screen's type is checked, so it is remembered even for screens
  // that are not a TabScreen.
  lastTabBarVisited_ = tabs.selectedIndex();
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.setInteger(lastTabBarVisited_, SettingsKeys::lastTabBarVisited);
  defaults.synchronize();

  auto* tab = dynamic_cast<TabScreen*>(&screen);
  if (!tab) return;
  const char* markAll = nullptr;
  switch (tab->tabKind()) {
    case TabScreen::Kind::Home:
      tab->handleTabBarAction();
      markAll = "Mark All Tweets Read";
      break;
    case TabScreen::Kind::Mentions:
      tab->handleTabBarAction();
      markAll = "Mark All Mentions Read";
      break;
    // Lists and Other return before the tap count, so tapping them never leads to a mark-all
    // sheet. The kinds that go on have all set markAll, which must not be null when it becomes a
    // std::string.
    case TabScreen::Kind::Lists:
      tab->firstLaunch();
      return;
    case TabScreen::Kind::Messages:
      markAll = "Mark All DMs Read";
      break;
    case TabScreen::Kind::Other:
      return;
  }
  ++tapCount_;
  // The test is for exactly 2: the first tap only counts, the second shows the sheet, and a third
  // inside the window makes 3 and shows nothing more.
  if (tapCount_ == 2) showMarkAllSheet(markAll, tab->tabKind());
  std::weak_ptr<VeltrinHDAppDelegate> weakSelf = sharedAs<VeltrinHDAppDelegate>();
  Timer::schedule(kDoubleTapWindow, false, [weakSelf](Timer&) {
    if (auto self = weakSelf.lock()) self->updateTapCount();
  });
}

void VeltrinHDAppDelegate::dismissVisibleSheet() {
  // The index -1 stands for no choice: actionSheetClickedButtonAtIndex acts only on indexes from 0
  // up.
  if (actionSheet_ && actionSheet_->isVisible()) actionSheet_->dismissWithClickedButtonIndex(-1, true);
}

void VeltrinHDAppDelegate::showMarkAllSheet(const std::string& title, TabScreen::Kind kind) {
  dismissVisibleSheet();
  // Both kinds of sheet share actionSheet_ and one click callback. These two flags tell that
  // callback which sheet was shown, so they must be set together; showReadLaterSheet sets them the
  // other way round.
  handlingDoubleTap_ = true;
  isInstaPaper_ = false;
  actionSheet_ = std::make_shared<platform::ui::ActionSheet>("", sharedAs<VeltrinHDAppDelegate>(), "Cancel", "",
                                                             std::vector<std::string>{title});
  bool landscape = getCurrentOrientation() == 1;
  // The sheet points at the tapped tab through fixed offsets in the tab bar. Mentions, for
  // example, gives x = 150, or 275 in landscape, with a rectangle 35 wide and 49 high.
  double x = kind == TabScreen::Kind::Home       ? (landscape ? 165 : 50)
             : kind == TabScreen::Kind::Mentions ? (landscape ? 275 : 150)
                                                 : (landscape ? 385 : 255);
  platform::ui::View* tabBar = tabBarController_ ? tabBarController_->tabBar().get() : nullptr;
  actionSheet_->showFromRect(platform::ui::Rect(x, 0, 35, 49), tabBar, true);
}

void VeltrinHDAppDelegate::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) {
  if (handlingDoubleTap_) {
    // The mark-all sheet has one action, at index 0; any other index leaves the tab as it is.
    if (buttonIndex == sheet.cancelButtonIndex() || buttonIndex != 0 || !tabBarController_) return;
    // The tab is looked up again at the click, so the one marked as read is the tab selected now.
    // Its kind is checked because that may be a screen without a mark-all action.
    auto selected = tabBarController_->selectedViewController();
    auto* tab = dynamic_cast<TabScreen*>(selected.get());
    if (!tab) return;
    TabScreen::Kind kind = tab->tabKind();
    if (kind == TabScreen::Kind::Home || kind == TabScreen::Kind::Mentions || kind == TabScreen::Kind::Messages) {
      tab->markAsRead();
      tab->reloadTable();
    }
    return;
  }
  if (!isInstaPaper_ || buttonIndex == sheet.cancelButtonIndex()) return;
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  bool hasInstaPaper = !defaults.stringForKey(SettingsKeys::InstaPaperLogin).empty();
  bool hasReadItLater = !defaults.stringForKey(SettingsKeys::ReadItLaterLogin).empty();
  // The indexes follow the order in which showReadLaterSheet adds its buttons. With both logins
  // set, 2 is Instapaper and 3 is Read It Later; with only Read It Later set, that service moves
  // up to 2. Logins are read again here, so both places must keep the same order and conditions.
  switch (buttonIndex) {
    case 0:
      presentModal(ShellScreens::current().makeWebView(currentURL_), ViewController::FullScreen, true);
      break;
    case 1:
      platform::ui::Pasteboard::generalPasteboard().setString(currentURL_);
      break;
    case 2:
      if (hasInstaPaper) {
        saveToInstaPaper();
      } else if (hasReadItLater) {
        saveToReadItLater("Saving to ReadItLater");
      }
      break;
    case 3:
      if (hasReadItLater) saveToReadItLater("Saving...");
      break;
    default:
      break;
  }
}

// Keeps the first kKeptInMemory entries and drops the rest. The table is reloaded after a cut
// because its rows would otherwise outnumber the list; a list at or below the limit is left alone
// without a reload.
void VeltrinHDAppDelegate::cutInMemory(TimelineList& list, int tab) {
  if (list.size() <= kKeptInMemory) return;
  list.resize(kKeptInMemory);
  if (TabScreen* screen = tabScreen(tab)) screen->reloadTable();
}

void VeltrinHDAppDelegate::didBecomeActive(platform::ui::Application&) {
  if (dbHandler_) {
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    long long count = defaults.integerForKey(SettingsKeys::housecleaningTimer);
    // The stored counter measures activations. Starting from 0 it goes up by one each time until
    // it equals kHouseCleaningPeriod, and the activation after that cleans and sets it back to 0.
    // A negative stored value restarts at 1.
    if (count < kHouseCleaningPeriod) {
      defaults.setInteger(count < 0 ? 1 : count + 1, SettingsKeys::housecleaningTimer);
    } else if (activeUsername_) {
      // Cleaning needs an account; without one the counter waits at its top for the next activation.
      dbHandler_->houseCleaning(*activeUsername_);
      defaults.setInteger(0, SettingsKeys::housecleaningTimer);
      cutInMemory(statuses_, 0);
      cutInMemory(mentions_, 1);
    }
    defaults.synchronize();
  }
  if (refreshMode < kRefreshOff) {
    // Refreshing at once spares the user a full interval's wait for the first tick. If the timer
    // survived, because the application never went to the background, the next call leaves it
    // running.
    autoRefresh();
    scheduleRefreshTimerIfStopped();
  }
}

void VeltrinHDAppDelegate::storeActiveAccountState() {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  defaults.setInteger(savedAccount_, SettingsKeys::savedAccount);
  defaults.setInteger(composeActive_, SettingsKeys::composeActive);
  defaults.synchronize();
}

void VeltrinHDAppDelegate::didEnterBackground(platform::ui::Application&) {
  if (updateTweetsTimer_) updateTweetsTimer_->invalidate();
  // The pointer is cleared so that didBecomeActive can schedule a new timer on return.
  updateTweetsTimer_.reset();
  storeActiveAccountState();
}

void VeltrinHDAppDelegate::willEnterForeground(platform::ui::Application&) {
  // An existing handler is kept. One is needed for housecleaning, which didBecomeActive skips
  // without it.
  if (!dbHandler_) dbHandler_ = std::make_shared<DBHandlerUpdate>();
}

void VeltrinHDAppDelegate::willTerminate(platform::ui::Application&) {
  // The application has broken off the work under way on the program's threads by now (a sign-in's
  // exchange stops through its own switch, registered as it runs): the exit waits for those threads.
  storeActiveAccountState();
  // A draft on its way to the store is kept: the composer was closed for it. A store that cannot write
  // gives up well within the wait.
  DraftSaves::waitForAll(kDraftSaveWaitSeconds);
  // The database is closed last, after the drafts have had their time to finish.
  if (dbHandler_) dbHandler_->closeDB();
}

// Later means that a composer has put its question to the user, and the final answer then goes
// through replyToTerminationRequest. The shared list of composers already asked has to outlive
// this call, since the later answers use it.
platform::ui::TerminateReply VeltrinHDAppDelegate::shouldTerminate(platform::ui::Application& application) {
  auto asked = std::make_shared<std::vector<std::weak_ptr<ComposeView>>>();
  return askNextComposer(asked, application) ? platform::ui::TerminateReply::Later : platform::ui::TerminateReply::Now;
}

// Returns true when a composer holds up the exit, false when none is left to ask. With two holding
// composers, agreeing on the first asks the second without a reply; agreeing on the second finds
// nobody left, and only then is true sent. Cancel sends false at once.
bool VeltrinHDAppDelegate::askNextComposer(const std::shared_ptr<std::vector<std::weak_ptr<ComposeView>>>& asked,
                                           platform::ui::Application& application) {
  if (!composeServices_) return false;
  for (const auto& composer : composeServices_->openComposers()) {
    // The open composers are fetched anew on every round, so this list is what prevents asking one
    // twice. Its weak pointers do not keep a closed composer alive.
    bool seen = std::any_of(asked->begin(), asked->end(),
                            [&composer](const std::weak_ptr<ComposeView>& one) { return one.lock() == composer; });
    if (seen) continue;
    // Recorded before the question is put, because the answer re-enters this method and must find
    // the composer already listed.
    asked->push_back(composer);
    bool holds = composer->askBeforeQuitting([this, asked, &application](bool quit) {
      // Cancel on any composer keeps the program; each other answer moves on to the next composer.
      if (!quit || !askNextComposer(asked, application)) application.replyToTerminationRequest(quit);
    });
    if (holds) return true;
  }
  return false;
}

void VeltrinHDAppDelegate::willChangeStatusBarOrientation(platform::ui::Application&, int, double) {
  // A mark-all sheet was placed with offsets for the old orientation, so it is closed before the
  // bar turns.
  dismissVisibleSheet();
}

}  // namespace veltrin
