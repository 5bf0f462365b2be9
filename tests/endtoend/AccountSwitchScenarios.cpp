// The child that favourites a status in one account and switches to another on a real window, as a person
// does it: the row's reply button and its sheet's "Favorite", then the accounts button and the other
// account's row. It tells what the other account's row and pane show of that status afterwards, whether
// the pane's avatar comes, and whether the own profile shows its avatar.
#include <set>

#include "Classes/profiles/MyProfileLarge.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/timeline/StatusRowViews.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/timeline/TimeZoneCell.h"
#include "WindowScript.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::IndexPath;
using platform::ui::TestDriver;
using testing::ControlFinder;

class SwitchByHand : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (!hands_.findWindow()) return fail("the window did not show");
    child_.report("window");
    if (!hands_.waitFor([&] { return rows() > 0 && !home().twitterClient; }, 120)) return fail("the home list stayed empty");

    // A status the other account keeps too, not yet a favourite here.
    int row = -1;
    hands_.onMain([&] {
      other_ = otherAccount();
      std::set<std::uint64_t> kept;
      for (const auto& status : DBHandlerUpdate().loadStoredTweets(other_)) kept.insert(status->ID());
      auto& list = child_.delegate().statuses();
      for (int i = 0; i < int(list.size()) && i < 6 && row < 0; ++i)
        if (kept.count(list[std::size_t(i)]->ID()) && list[std::size_t(i)]->isFave() == 0) row = i;
      if (row >= 0) id_ = list[std::size_t(row)]->ID();
    });
    if (row < 0) return fail("no status among the first rows that " + other_ + " keeps too");

    // Its row's reply button, then "Favorite" on the sheet; the pane shows it.
    bool sheet = false;
    hands_.onMain([&] {
      auto cell = home().tableView->cellForRow(IndexPath::forRow(row, 0));
      auto buttons = cell ? ControlFinder::all(*cell, ControlFinder::Query::image(StatusRowViews::kReplyImage))
                          : std::vector<testing::FoundControl>{};
      sheet = !buttons.empty() && buttons.front().tap() &&
              ControlFinder::byTitle(*keyWindow(), "Favorite").tap();
    });
    if (!sheet) return fail("the row's sheet offered no Favorite");
    if (!hands_.waitFor([&] { return !home().twitterClient && status() && status()->isFave() == 1; }, 60))
      return fail("the favourite did not take");
    hands_.onMain([&] { TestDriver::selectRow(*home().tableView, IndexPath::forRow(row, 0)); });
    child_.report("favourited " + shown());

    // The accounts button, the other account's row.
    std::shared_ptr<AccountsViewController> accounts;
    hands_.onMain([&] { TestDriver::tap(*home().accountsButton); });
    if (!hands_.waitFor([&] { return (accounts = accountsScreen()) && accounts->isViewLoaded(); }, 30))
      return fail("the accounts button opened no accounts screen");
    hands_.onMain([&] {
      auto& all = child_.delegate().accountsInfo();
      for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i]->username().text() == other_) TestDriver::selectRow(*accounts->tableView(), IndexPath::forRow(int(i), 0));
    });
    auto& shell = child_.delegate();
    if (!hands_.waitFor([&] { return !accountsScreen() && shell.activeUsername() == other_ && !shell.accountSwitchLoading(); }, 60))
      return fail("the switch did not end");
    hands_.waitFor([&] { return !home().twitterClient; }, 60);
    child_.report("switched " + shown());
    // The pane shows the new account's first row, with its author's avatar once the rows load theirs.
    bool avatar = hands_.waitFor([&] {
      auto image = home().profileButton->imageForState(platform::ui::Button::Normal);
      return !image.isNull() && image.bundleName() != "pBack2.png";
    }, 60);
    child_.report(std::string("pane avatar ") + (avatar ? "shown" : "placeholder"));

    // The own profile from its toolbar button.
    std::shared_ptr<MyProfileLarge> profile;
    hands_.onMain([&] { TestDriver::tap(*home().myprofileButton); });
    if (!hands_.waitFor([&] { return (profile = ownProfile()) && profile->isViewLoaded(); }, 30))
      return fail("the profile button opened no profile");
    bool own = hands_.waitFor([&] {
      return !profile->innerImage->image().isNull() || !profile->profileImage->image().isNull();
    }, 60);
    child_.report(std::string("own avatar ") + (own ? "shown" : "missing"));
    return 0;
  }

 private:
  // Main thread only.
  int rows() { return home().tableView->numberOfRowsInSection(0); }
  platform::ui::Window* keyWindow() { return platform::ui::Application::shared().keyWindow(); }
  std::string otherAccount() {
    for (const auto& account : child_.delegate().accountsInfo())
      if (account->username().text() != child_.delegate().activeUsername().value_or("")) return account->username().text();
    return {};
  }
  std::shared_ptr<MyStatus> status() {
    for (const auto& s : child_.delegate().statuses())
      if (s->ID() == id_) return s;
    return nullptr;
  }
  std::shared_ptr<AccountsViewController> accountsScreen() {
    return std::dynamic_pointer_cast<AccountsViewController>(home().modalViewController());
  }
  std::shared_ptr<MyProfileLarge> ownProfile() {
    auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(home().modalViewController());
    return navigation ? std::dynamic_pointer_cast<MyProfileLarge>(navigation->topViewController()) : nullptr;
  }
  // "row fave F star S pane P": the status's favourite mark, whether its row shows the star, and the pane's
  // favourite button image (with "other" when the pane shows another status).
  std::string shown() {
    std::string out;
    hands_.onMain([&] {
      auto s = status();
      if (!s) {
        out = "row gone";
        return;
      }
      auto& list = child_.delegate().statuses();
      int row = int(std::find(list.begin(), list.end(), s) - list.begin());
      auto cell = std::dynamic_pointer_cast<TimeZoneCell>(home().tableView->cellForRow(IndexPath::forRow(row, 0)));
      auto star = cell ? cell->contentView()->viewWithTag(9) : nullptr;
      out = "row fave " + std::to_string(s->isFave()) + " star " + (!star ? "-" : star->isHidden() ? "hidden" : "shown");
      auto strip = home().topView->viewWithTag(22);
      auto fave = strip ? strip->viewWithTagAs<platform::ui::Button>(2) : nullptr;
      out += " pane " + (fave ? fave->imageForState(platform::ui::Button::Normal).bundleName() : std::string("-"));
      if (home().activeStatus != s) out += " other";
    });
    return out;
  }

  std::string other_;
  std::uint64_t id_ = 0;
};

[[maybe_unused]] const bool accountSwitchScenariosRegistered = WindowScript::add<SwitchByHand>("favourite-then-switch");

}  // namespace
}  // namespace veltrin::endtoend
