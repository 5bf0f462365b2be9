/*
 * Connects the detail screens to the rest of the application. Settings, badges, the cache and
 * deletions go to the delegate held in owner_, notices and orientation to its static functions,
 * and new screens and translations to ShellScreens::current(). The class keeps no state besides
 * that reference, so each answer reflects the delegate at the time of the call. The badge,
 * deletion and profile methods add decisions of their own before they forward.
 */
#include "Classes/shell/DetailServices.h"

#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"

namespace veltrin {

namespace {
// Zero-based position in the tab bar, so at least three tabs must exist before it is used.
constexpr int kMessagesTab = 2;
}

int DetailServices::showNameOption() const { return owner_.showNameOption; }
int DetailServices::badges() const { return owner_.badges; }

void DetailServices::setMessagesBadge(const std::optional<std::string>& text) {
  const auto& tabs = owner_.tabBarController();
  // With two tabs the test 2 <= 2 returns early; with three, index 2 exists. The badge is then
  // dropped silently, as it is when there is no tab bar yet.
  if (!tabs || tabs->viewControllers().size() <= static_cast<std::size_t>(kMessagesTab)) return;
  tabs->viewControllers()[kMessagesTab]->tabBarItem()->setBadgeValue(text);
}

bool DetailServices::showNotice(platform::ui::View& over, const std::string& text) {
  return VeltrinHDAppDelegate::putUpNotification(text, &over);
}
void DetailServices::hideNotice(platform::ui::View& over) { VeltrinHDAppDelegate::hideNotification(&over); }

DBHandlerUpdate* DetailServices::dbHandler() { return owner_.dbHandler(); }

// The tab at index 0 removes the status from its own list; if that tab has no screen, the base
// class handles the deletion instead.
void DetailServices::homeStatusDeleted(std::uint64_t statusID) {
  if (TabScreen* home = owner_.tabScreen(0))
    home->statusDeleted(statusID);
  else
    DetailAppServices::homeStatusDeleted(statusID);
}

// Success is judged by count: only entries that yield a message ID are expected to go. With three
// entries of which two have IDs, wanted is 2, so two deleted IDs report true and one reports
// false.
void DetailServices::deleteConversation(const std::vector<Value>& entries, DeletionDone done) {
  std::size_t wanted = 0;
  for (const Value& entry : entries)
    if (VeltrinHDAppDelegate::messageID(entry)) ++wanted;
  // Captures copies, because the report may run after this call has returned. Copying done also
  // leaves the original usable for the refusal below.
  auto report = [wanted, done](const std::vector<std::uint64_t>& deleted) {
    if (!done) return;
    // The shell has shown the service's error already, so the list has none of its own to show.
    done({deleted.size() == wanted, {}});
  };
  // A false return means the delegate did not take the request, so the caller gets its answer here
  // at once, with a text to show.
  if (!owner_.deleteConversation(entries, report) && done) done({false, "Still deleting, try again"});
}

void DetailServices::presentModal(platform::ui::ViewController& from,
                                  std::shared_ptr<platform::ui::ViewController> screen) {
  if (screen) from.presentModalViewController(std::move(screen), true);
}

DetailServices::Screen DetailServices::makeComposer() { return ShellScreens::current().makeComposer(""); }

DetailServices::Screen DetailServices::makeDirectMessageComposer(const std::string& screenName,
                                                                 std::function<void()> refreshContent) {
  return ShellScreens::current().makeDirectMessageComposer(screenName, std::move(refreshContent));
}

DetailServices::Screen DetailServices::makeStatusComposer(const std::shared_ptr<StatusRecord>& status,
                                                          ComposeMode mode) {
  return ShellScreens::current().makeStatusComposer(status, mode);
}

// The active user's own name gives the editable-account route, built from the saved account entry;
// other names are looked up by name. The index must fit the list: with two accounts, an index of
// -1 or 2 falls through to the by-name screen.
DetailServices::Screen DetailServices::makeProfile(const std::string& screenName) {
  const auto& me = owner_.activeUsername();
  const auto& accounts = owner_.accountsInfo();
  int index = owner_.savedAccount();
  if (me && *me == screenName && index >= 0 && static_cast<std::size_t>(index) < accounts.size())
    return ShellScreens::current().makeMyProfileLarge(accounts[static_cast<std::size_t>(index)]);
  return ShellScreens::current().makeProfileLarge(screenName);
}

DetailServices::Screen DetailServices::makeProfileOfUser(const std::shared_ptr<UserAccount>& user,
                                                         std::weak_ptr<void> opener) {
  // One's own status opens one's own profile, as by name.
  const auto& me = owner_.activeUsername();
  // A null user also takes this branch, with an empty name. The opener is not used here; it is
  // passed on only for somebody else's profile.
  if (!user || (me && *me == user->username().text())) return makeProfile(user ? user->username().text() : std::string());
  return ShellScreens::current().makeProfileOfUser(user, std::move(opener));
}

DetailServices::Screen DetailServices::makeSearchResults(const std::string& term) {
  return ShellScreens::current().makeSearchResults(term);
}

DetailServices::Screen DetailServices::makeMap(const std::string& location) {
  return ShellScreens::current().makeNearbyMap(location);
}

void DetailServices::translate(const std::string& text, const std::string& language, TranslationDone done) {
  ShellScreens::current().translate(text, language, std::move(done));
}

int DetailServices::readLaterMenu() const { return owner_.ReadLaterMenu; }

int DetailServices::rotateMode() const { return owner_.rotateMode; }

void DetailServices::setcurrentOrientation(int orientation) { VeltrinHDAppDelegate::setcurrentOrientation(orientation); }

std::optional<platform::graphics::Color> DetailServices::navBarTintColor() const {
  return VeltrinHDAppDelegate::navBarTintColor();
}

}  // namespace veltrin
