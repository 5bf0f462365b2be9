// Children for the shell as a person meets it on the real program: URLs a later start hands over, the
// account chosen on the accounts screen and a quit by signal, the accounts rows, and the font-size notice.
#include <memory>
#include <string>

#include "Classes/compose/ComposeView.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "ScenarioChild.h"
#include "app/ShellProgram.h"
#include "platform/display/ChromeLayout.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::IndexPath;
using platform::ui::TestDriver;

bool awaitLaunched(ScenarioChild& child) {
  if (child.awaitHomeIdle()) return true;
  child.report("failed: the launch refresh did not end");
  return false;
}

// "tab N composer TEXT|-": the selected tab and the composer presented over the tabs, if any.
std::string shellState(ScenarioChild& child) {
  auto& tabs = child.delegate().tabBarController();
  auto composer = std::dynamic_pointer_cast<ComposeView>(tabs->modalViewController());
  std::string text = "-";
  if (composer) {
    text = composer->textPassed();
    if (composer->modalPresentationStyle() != platform::ui::ViewController::PageSheet) text += " (not a page sheet)";
  }
  return "tab " + std::to_string(tabs->selectedIndex()) + " composer " + text;
}

// Each "state" asks for the state once it has changed from the last one told (a handed-over URL arrives
// on the run loop beside the parent's command); "quit" ends the run.
int handedOverURLs(ScenarioChild& child) {
  if (!awaitLaunched(child)) return 1;
  std::string last = shellState(child);
  child.report("ready " + last);
  for (int i = 0; i < 2; ++i) {
    if (!child.awaitCommand("state")) {
      child.report("failed: no state asked");
      return 1;
    }
    child.runUntil([&] { return shellState(child) != last; }, 30);
    last = shellState(child);
    child.report("state " + last);
  }
  return child.awaitCommand("quit") ? 0 : 1;
}

// The accounts screen the home tab presented.
std::shared_ptr<AccountsViewController> accountsScreen(ScenarioChild& child) {
  return std::dynamic_pointer_cast<AccountsViewController>(child.home().modalViewController());
}

// "@name following followers updates favorites" for every row, as the rows show them.
std::string accountRows(AccountsViewController& screen) {
  std::string rows;
  auto& table = *screen.tableView();
  for (int row = 0; row < screen.numberOfRows(table, 0); ++row) {
    auto cell = screen.cellForRow(table, IndexPath::forRow(row, 0));
    auto& content = *cell->contentView();
    auto text = [&](int tag) {
      auto label = content.viewWithTagAs<platform::ui::Label>(tag);
      return label ? label->text() : std::string("?");
    };
    if (!rows.empty()) rows += ", ";
    rows += text(AccountsViewController::kScreenNameTag);
    for (int tag : {AccountsViewController::kFollowingTag, AccountsViewController::kFollowersTag,
                    AccountsViewController::kUpdatesTag, AccountsViewController::kFavoritesTag})
      rows += " " + text(tag);
  }
  return rows;
}

// "shown|cut": whether the footer's label has room for every line its text takes at its width.
std::string footerFit(AccountsViewController& screen) {
  auto footer = screen.tableView()->tableFooterView();
  std::shared_ptr<platform::ui::Label> label;
  if (footer)
    for (const auto& sub : footer->subviews())
      if ((label = std::dynamic_pointer_cast<platform::ui::Label>(sub))) break;
  if (!label) return "none";
  const double width = label->bounds().size.width;
  const double needed = platform::graphics::StringDrawing::sizeWithFont(label->text(), label->font(),
                                                                        platform::graphics::Size{width, 1e6})
                            .height;
  const double given = label->textRectForBounds(label->bounds(), label->numberOfLines()).size.height;
  return label->text() + (given + 0.5 >= needed ? " shown" : " cut");
}

// Opens the accounts screen from the home tab's button, tells its rows, switches to the account that is
// not active, and then waits for the quit signal.
int switchAndQuit(ScenarioChild& child) {
  if (!awaitLaunched(child)) return 1;
  VeltrinHDAppDelegate& shell = child.delegate();
  child.report("active " + shell.activeUsername().value_or("-"));
  TestDriver::tap(*child.home().accountsButton);
  std::shared_ptr<AccountsViewController> screen;
  if (!child.runUntil([&] { return (screen = accountsScreen(child)) && screen->isViewLoaded(); }, 30)) {
    child.report("failed: the accounts button opened no accounts screen");
    return 1;
  }
  child.report("rows " + accountRows(*screen));
  child.report("footer " + footerFit(*screen));
  TestDriver::tap(*screen->refreshButton());
  // The refresh turns its button off until a reply comes: still on, the tap sent nothing, and the rows
  // told next would pass for refreshed ones.
  if (screen->refreshButton()->isEnabled()) {
    child.report("failed: Refresh sent nothing");
    return 1;
  }
  if (!child.runUntil([&] { return screen->refreshButton()->isEnabled() && platform::net::NetworkActivity::count() == 0; }, 60)) {
    child.report("failed: the refresh did not end");
    return 1;
  }
  child.report("refreshed " + accountRows(*screen));

  int other = -1;
  for (std::size_t i = 0; i < shell.accountsInfo().size() && other < 0; ++i)
    if (shell.accountsInfo()[i]->username().text() != shell.activeUsername().value_or(""))
      other = static_cast<int>(i);
  if (other < 0) {
    child.report("failed: no other account to switch to");
    return 1;
  }
  const std::string target = shell.accountsInfo()[static_cast<std::size_t>(other)]->username().text();
  TestDriver::selectRow(*screen->tableView(), IndexPath::forRow(other, 0));
  if (!child.runUntil([&] { return !accountsScreen(child) && shell.activeUsername() == target && !shell.accountSwitchLoading(); },
                      60)) {
    child.report("failed: the switch did not end");
    return 1;
  }
  child.report("switched " + target);
  child.report("waiting");
  return child.runUntil([] { return ShellProgram::terminationRequested(); }, 240) ? 0 : 1;
}

// The settings popover from the home tab's settings button, the text-size row, a size: the restart
// notice comes up; tells whether its message has room for all of its lines.
int fontSizeNotice(ScenarioChild& child) {
  if (!awaitLaunched(child)) return 1;
  TestDriver::tap(*child.home().settingsButton);
  auto popovers = platform::ui::Popover::visiblePopovers();
  if (popovers.empty()) {
    child.report("failed: the settings button opened no popover");
    return 1;
  }
  auto popover = popovers.back();
  const auto panel = popover->containerView()->frame();
  const auto screen = popover->containerView()->window()->bounds();
  child.report(std::string("popover from ") +
               (popover->anchor() == platform::ui::Popover::Anchor::BarButtonItem ? "its button" : "elsewhere") +
               (panel.minX() >= screen.minX() && panel.maxX() <= screen.maxX() ? " on screen" : " off screen"));
  auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(popover->contentViewController());
  auto tableOf = [](const std::shared_ptr<platform::ui::ViewController>& screen) {
    std::shared_ptr<platform::ui::TableView> table;
    for (const auto& sub : screen->view()->subviews())
      if ((table = std::dynamic_pointer_cast<platform::ui::TableView>(sub))) break;
    return table;
  };
  auto list = navigation ? tableOf(navigation->topViewController()) : nullptr;
  if (!list || !TestDriver::selectRow(*list, IndexPath::forRow(1, 1))) {
    child.report("failed: no text-size row");
    return 1;
  }
  auto sizes = tableOf(navigation->topViewController());
  if (!sizes || sizes == list || !TestDriver::selectRow(*sizes, IndexPath::forRow(3, 0))) {
    child.report("failed: no text-size screen");
    return 1;
  }
  auto alerts = platform::ui::AlertView::visibleAlerts();
  if (alerts.empty()) {
    child.report("failed: no notice");
    return 1;
  }
  auto& alert = *alerts.back();
  auto parts = platform::display::ChromeLayout::alert(alert);
  const bool roomy = parts.message.size.height + 0.5 >= alert.messageHeight();
  const bool clear = parts.buttons.empty() || parts.message.maxY() <= parts.buttons.front().minY();
  const bool inside = alert.frame().minY() >= 0 && alert.frame().maxY() <= alert.window()->bounds().maxY();
  child.report("notice " + alert.title() + (roomy && clear && inside ? " shows every line" : " is cut"));
  return child.awaitCommand("quit") ? 0 : 1;
}

[[maybe_unused]] const bool shellScenariosRegistered = [] {
  ScenarioChild::add("handed-over-urls", handedOverURLs);
  ScenarioChild::add("switch-and-quit", switchAndQuit);
  ScenarioChild::add("font-size-notice", fontSizeNotice);
  return true;
}();

}  // namespace
}  // namespace veltrin::endtoend
