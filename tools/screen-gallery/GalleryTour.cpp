/*
 * Drives the running program for the gallery: it finds tables in the view tree, selects their
 * rows, and presents or dismisses screens. The row pickers share one depth-first table search, and
 * steps that change the interface settle the main loop before returning. visitScreens ties this
 * together by resetting the program with closeAll, letting a ScreenCase open itself through the
 * tour, and passing it to the callback while it is still up. The delegate must already have its
 * tab bar controller, which is dereferenced unchecked.
 */
#include "GalleryTour.h"

#include <algorithm>
#include <chrono>

#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/store/MyStatus.h"
#include "Classes/store/UserAccount.h"
#include "Classes/timeline/TimeLineView.h"
#include "platform/display/Screenshot.h"
#include "platform/display/TouchTranslator.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Device.h"
#include "LookChecks.h"
#include "ScreenCases.h"

namespace veltrin::gallery {

namespace ui = platform::ui;

namespace {

// The first shown table under `view` that has the row at `section`, `row`.
ui::TableView* findTable(ui::View& view, int section = 0, int row = 0) {
  // A hidden view ends the search for its whole subtree, so a table inside a hidden pane is not
  // picked.
  if (view.isHidden()) return nullptr;
  // Indexes are zero-based, so the counts must exceed them: row 2 needs at least three rows. A
  // table that is too short does not end the search; its subviews and later siblings are still
  // tried.
  if (auto* table = dynamic_cast<ui::TableView*>(&view);
      table && table->numberOfSections() > section && table->numberOfRowsInSection(section) > row)
    return table;
  for (const auto& sub : view.subviews())
    if (auto* found = findTable(*sub, section, row)) return found;
  return nullptr;
}

}  // namespace

ui::TabBarController& GalleryTour::tabs() { return *delegate_.tabBarController(); }

void GalleryTour::selectTab(int index) {
  tabs().setSelectedIndex(index);
  settle();
}

ui::ViewController& GalleryTour::selectedScreen() { return *tabs().selectedViewController(); }

ui::TableView* GalleryTour::firstTable() { return findTable(*selectedScreen().view()); }

bool GalleryTour::chooseFirstRow() { return chooseFirstRowOf(*selectedScreen().view()); }

bool GalleryTour::chooseFirstRowOf(ui::View& root) {
  ui::TableView* table = findTable(root);
  if (!table) return false;
  // The selection may replace the screen, so `table`, a plain pointer, is not used again once the
  // loop has run.
  bool chosen = ui::TestDriver::selectRow(*table, ui::IndexPath{0, 0});
  settle();
  return chosen;
}

bool GalleryTour::chooseRowOf(ui::View& root, int section, int row) {
  ui::TableView* table = findTable(root, section, row);
  if (!table) return false;
  bool chosen = ui::TestDriver::selectRow(*table, ui::IndexPath::forRow(row, section));
  settle();
  return chosen;
}

bool GalleryTour::tapFirstRowAccessoryOf(ui::View& root) {
  ui::TableView* table = findTable(root);
  if (!table || !table->window()) return false;
  platform::graphics::Rect row = table->rectForRow(ui::IndexPath{0, 0});
  // The detail button sits at the row's right end.
  platform::graphics::Point middle = table->convertPointToWindow({row.maxX() - 22, row.midY()});
  platform::display::TouchTranslator touches;
  double now = platform::foundation::Clock::now();
  touches.press(middle, now, 1);
  touches.release(middle, now);
  settle();
  // True means the touch was sent, not that a button answered it.
  return true;
}

bool GalleryTour::chooseSettingsRow(int section, int row) {
  // closeAll dismisses popovers without clearing this pointer, so being set is not enough; the
  // popover must also be visible.
  auto navigation = settingsPopover_ && settingsPopover_->isPopoverVisible()
                        ? std::dynamic_pointer_cast<ui::NavigationController>(settingsPopover_->contentViewController())
                        : nullptr;
  if (!navigation) return false;
  auto list = navigation->topViewController();
  ui::TableView* table = findTable(*list->view());
  // The search asked just for row 0 of section 0, so the wanted position is checked here. Unlike
  // chooseRowOf, this does not go on to a later table.
  if (!table || section >= table->numberOfSections() || row >= table->numberOfRowsInSection(section)) return false;
  ui::TestDriver::selectRow(*table, ui::IndexPath::forRow(row, section));
  settle();
  // Success is judged by the navigation stack, so a row that acts without pushing a screen gives
  // false.
  return navigation->topViewController() != list;
}

bool GalleryTour::awaitHomeTimeline(double seconds) {
  auto start = std::chrono::steady_clock::now();
  // The status is looked for before the deadline, so a loaded timeline succeeds even with
  // `seconds` at 0. The wait can overrun by one turn of the loop.
  while (!newestHomeStatus()) {
    if (std::chrono::steady_clock::now() - start > std::chrono::duration<double>(seconds)) return false;
    platform::foundation::RunLoop::main().runOnce(0.05);
  }
  settle();
  return true;
}

std::shared_ptr<MyStatus> GalleryTour::newestHomeStatus() {
  // Takes the first usable entry in the delegate's order, so "newest" holds as long as that list
  // starts with the newest.
  for (const auto& status : delegate_.statuses())
    if (status && status->isFave() != -1) return status;
  return nullptr;
}

std::string GalleryTour::otherScreenName() {
  std::string own = delegate_.activeUsername().value_or("");
  for (const auto& status : delegate_.statuses()) {
    if (!status || status->isFave() == -1) continue;
    std::string name = status->screenname().text();
    if (!name.empty() && name != own) return name;
  }
  // With no other author loaded this falls back to the active user's name, which is empty when
  // nobody is active.
  return own;
}

std::string GalleryTour::screensRefusingLandscape() {
  // What is presented decides, and the tabs under it.
  std::vector<Screen> deciders = tabs().viewControllers();
  // The presented screen goes first, so its class leads the joined names.
  if (auto presented = tabs().modalViewController()) deciders.insert(deciders.begin(), presented);
  std::string classes;
  for (const auto& screen : deciders)
    if (screen && !screen->shouldAutorotateToInterfaceOrientation(ui::Device::LandscapeRight))
      classes += (classes.empty() ? "" : "+") + LookChecks::screenClassOf(*screen);
  // When no screen refuses, the tab bar controller is named instead, so the result is not empty.
  return classes.empty() ? "TabBarController" : classes;
}

bool GalleryTour::present(const Screen& screen, int style, bool wrap) {
  if (!screen) return false;
  Screen shown = screen;
  if (wrap && !std::dynamic_pointer_cast<ui::NavigationController>(screen))
    shown = std::make_shared<ui::NavigationController>(screen);
  // The style goes on the controller really presented, which is the wrapper when there is one, and
  // before presenting.
  shown->setModalPresentationStyle(style);
  tabs().presentModalViewController(shown, false);
  settle();
  // Read after settling, so a screen that closed itself meanwhile counts as not presented.
  return shown->presentingViewController() != nullptr;
}

bool GalleryTour::presentsSomething() {
  auto window = delegate_.window();
  // The tabs' view accounts for one subview of the window; a second means something lies over it.
  return window && window->subviews().size() > 1;
}

void GalleryTour::closeAll() {
  for (const auto& alert : ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
  for (const auto& sheet : ui::ActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
  for (const auto& popover : ui::Popover::visiblePopovers()) popover->dismissPopoverAnimated(false);
  // Whatever is presented, from the top of the stack down (a screen may present from another's).
  for (int guard = 0; guard < 10; ++guard) {
    auto window = delegate_.window();
    auto top = window ? ui::ControllerTestDriver::topViewController(*window) : nullptr;
    auto presenter = top ? top->presentingViewController() : nullptr;
    // A screen inside a container may have no presenter of its own, so its parents are asked in
    // turn.
    for (auto* parent = top.get(); !presenter && parent; parent = parent->parentViewController())
      presenter = parent->presentingViewController();
    if (!presenter) break;
    presenter->dismissModalViewControllerAnimated(false);
  }
  if (auto* host = tabs().view().get()) VeltrinHDAppDelegate::hideNotification(host);
  // A timeline's pane slid open over an earlier screen closes again, as its hide button closes it.
  for (const auto& screen : tabs().viewControllers())
    if (auto* timeline = dynamic_cast<TimeLineView*>(screen.get()); timeline && timeline->sliden)
      timeline->hideTopView();
  tabs().setSelectedIndex(0);
  settle();
}

void GalleryTour::settle(double seconds) { platform::display::Screenshot::settle(seconds); }

void GalleryTour::visitScreens(const std::vector<std::string>& only, std::ostream& out,
                               const std::function<void(const ScreenCase&)>& opened) {
  for (const auto& screen : ScreenCase::all()) {
    // An empty `only` selects every case; a name in it that matches no case is passed over
    // silently.
    if (!only.empty() && std::find(only.begin(), only.end(), screen.name) == only.end()) continue;
    closeAll();
    // A case that fails halfway may leave something open, which the next closeAll clears.
    if (!screen.open(*this)) {
      out << "not reached " << screen.name << "\n";
      continue;
    }
    settle();
    opened(screen);
  }
  closeAll();
}

}  // namespace veltrin::gallery
