/*
 * Moves the shell's active account through a sign-in. remember() copies the active-account fields
 * out of the shared delegate and restore() writes the same fields back, so a caller has to take
 * the copy before it makes a provisional account active. store() ends a successful attempt: it
 * saves through the database handler, makes the last entry of the account list active, records
 * that in the user defaults and empties the lists in memory when they belong to another screen
 * name.
 */
#include "SignedInAccount.h"

#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {

SignedInAccount::Previous SignedInAccount::remember(const VeltrinHDAppDelegate& shared) {
  return Previous{shared.activeUser(), shared.activeUsername(), shared.activePassword(), shared.myMentionString(),
                  shared.savedAccount()};
}

void SignedInAccount::restore(VeltrinHDAppDelegate& shared, const Previous& previous) {
  shared.setActiveUser(previous.activeUser);
  shared.setActiveUsername(previous.activeUsername);
  shared.setActivePassword(previous.activePassword);
  shared.setMyMentionString(previous.myMentionString);
  shared.setSavedAccount(previous.savedAccount);
}

std::shared_ptr<UserAccount> SignedInAccount::provisional(const std::string& screenName, const std::string& tokenText) {
  return std::make_shared<UserAccount>(platform::foundation::Value(), DecodedText(screenName), DecodedText("test"),
                                       DecodedText(""), DecodedText(""), DecodedText(""), platform::graphics::Image(),
                                       DecodedText(), 1, DecodedText(tokenText), DecodedText(), 0, 0, 0, 0,
                                       DecodedText(""), 0);
}

void SignedInAccount::store(VeltrinHDAppDelegate& shared, const platform::foundation::Value& user,
                            const std::string& password, const std::string& tokenText, const std::string& screenName) {
  // Without a handler nothing is saved, yet the steps below still run on the account list as it
  // stands.
  DBHandlerUpdate* handler = shared.dbHandler();
  if (handler) {
    handler->saveAccount(user, password, 0);
    shared.setNoAccountsSet(false);
    handler->updateAccountTokenInfo(tokenText, screenName);
    handler->updateOauthStatus(screenName);
  }
  auto& accounts = shared.accountsInfo();
  if (!accounts.empty()) {
    // The newest account is the last in the list, so with three accounts savedAccount becomes 2.
    // An empty list leaves the active account as it was.
    const auto account = accounts.back();
    shared.setActiveUser(account);
    shared.setSavedAccount(static_cast<int>(accounts.size()) - 1);
    shared.setActiveUsername(account->username().text());
    shared.setActivePassword(account->password().text());
    shared.setMyMentionString("@" + account->username().text());
  }
  shared.userLists().clear();
  auto& defaults = platform::foundation::UserDefaults::standardUserDefaults();
  defaults.setInteger(-1, "next_cursor_" + screenName);
  // Kept at once: the next start comes back on the account signed in last, even after a crash.
  defaults.setInteger(shared.savedAccount(), SettingsKeys::savedAccount);
  defaults.synchronize();
  // Signing in again to the account whose data is already loaded keeps its timelines; a different
  // screen name, or nothing loaded yet, empties them all.
  if (shared.recentDataBelongsTo() != screenName || !shared.accountLoaded()) {
    shared.setActiveUserLists({});
    shared.statuses().clear();
    shared.DMsReadOrNot().clear();
    shared.mentions().clear();
    shared.activeAccountDMs().clear();
    shared.activeAccountDMsSent().clear();
    shared.userLists().clear();
    shared.favorites().clear();
    shared.setRecentDataBelongsTo(screenName);
    shared.setAccountLoaded(true);
    // Comes last, so that the tabs start over with empty lists and the new owner already set.
    shared.resetAccounts();
  }
}

}  // namespace veltrin
