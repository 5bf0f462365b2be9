#include "ScreenCases.h"

#include "Classes/detail/DetailAppServices.h"
#include "Classes/shell/SettingsPopover.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/MyStatus.h"
#include "platform/ui/TabBarController.h"

namespace veltrin::gallery {

namespace ui = platform::ui;

namespace {

// Who mends the look of which screens.
constexpr int kPresentation = 39;
constexpr int kShell = 42;
constexpr int kTimeline = 41;
constexpr int kDetail = 43;
constexpr int kSearchListsProfiles = 44;

std::function<bool(GalleryTour&)> tab(int index, bool chooseRow) {
  return [index, chooseRow](GalleryTour& tour) {
    tour.selectTab(index);
    return !chooseRow || tour.chooseFirstRow();
  };
}

using Make = std::function<GalleryTour::Screen(GalleryTour&)>;

// Presented from the tab bar; in a navigation controller of its own unless `wrap` is false.
std::function<bool(GalleryTour&)> presented(Make make, int style, bool wrap = true) {
  return [make = std::move(make), style, wrap](GalleryTour& tour) { return tour.present(make(tour), style, wrap); };
}

ShellScreens& screens() { return ShellScreens::current(); }

GalleryTour::Screen statusScreen(GalleryTour& tour,
                                 const std::function<GalleryTour::Screen(const std::shared_ptr<MyStatus>&)>& make) {
  auto status = tour.newestHomeStatus();
  return status ? make(status) : nullptr;
}

constexpr int kFormSheet = ui::ViewController::FormSheet;
constexpr int kPageSheet = ui::ViewController::PageSheet;
using Mode = DetailAppServices::ComposeMode;

}  // namespace

const std::vector<ScreenCase>& ScreenCase::all() {
  static const std::vector<ScreenCase> cases = {
      {"home", kTimeline, tab(0, false)},
      {"home-chosen", kTimeline, tab(0, true)},
      {"mentions", kTimeline, tab(1, false)},
      {"mentions-chosen", kTimeline, tab(1, true)},
      {"messages", kDetail, tab(2, false)},
      {"messages-chosen", kDetail, tab(2, true)},
      {"search", kSearchListsProfiles, tab(3, false)},
      {"lists", kSearchListsProfiles, tab(4, false)},
      {"favourites", kTimeline, tab(5, false)},
      {"favourites-chosen", kTimeline, tab(5, true)},
      {"settings", kShell,
       [](GalleryTour& tour) {
         SettingsPopover::toggle(tour.settingsPopover(), tour.selectedScreen());
         GalleryTour::settle();
         return tour.settingsPopover() && tour.settingsPopover()->isPopoverVisible();
       }},
      {"accounts", kShell, presented([](GalleryTour&) { return screens().makeAccounts(); }, kFormSheet)},
      {"detail", kDetail,
       presented([](GalleryTour& tour) { return statusScreen(tour, [](auto s) { return screens().makeTweetDetail(s); }); },
                 kFormSheet)},
      {"reply-chain", kDetail,
       presented([](GalleryTour& tour) { return statusScreen(tour, [](auto s) { return screens().makeReplyChain(s); }); },
                 kFormSheet)},
      {"composer", kDetail, presented([](GalleryTour&) { return screens().makeComposer(""); }, kPageSheet, false)},
      {"composer-reply", kDetail,
       presented([](GalleryTour& tour) {
         return statusScreen(tour, [](auto s) { return screens().makeStatusComposer(s, Mode::ReplySingle); });
       }, kPageSheet, false)},
      {"composer-message", kDetail,
       presented([](GalleryTour& tour) { return screens().makeDirectMessageComposer(tour.otherScreenName(), {}); },
                 kPageSheet, false)},
      {"drafts", kDetail, presented([](GalleryTour&) { return screens().makeDrafts(); }, kFormSheet)},
      {"profile", kSearchListsProfiles,
       presented([](GalleryTour& tour) { return screens().makeProfileLarge(tour.otherScreenName()); }, kFormSheet)},
      {"own-profile", kSearchListsProfiles,
       presented([](GalleryTour& tour) {
         auto& accounts = tour.delegate().accountsInfo();
         return accounts.empty() ? nullptr : screens().makeMyProfileLarge(accounts.front());
       }, kFormSheet)},
      {"search-results", kSearchListsProfiles,
       presented([](GalleryTour&) { return screens().makeSearchResults("the"); }, kFormSheet)},
      {"place-map", kSearchListsProfiles,
       presented([](GalleryTour&) { return screens().makeNearbyMap("51.5007,-0.1246"); }, kFormSheet)},
      {"photo-viewer", kDetail,
       presented([](GalleryTour& tour) {
         auto status = tour.newestHomeStatus();
         return status ? screens().makeMiddleImagePreviewer(status->pImageURL().text()) : nullptr;
       }, kFormSheet)},
      {"notice-panel", kShell,
       [](GalleryTour& tour) {
         VeltrinHDAppDelegate::showNotification("Loading…", tour.tabs().view().get());
         return true;
       }},
  };
  return cases;
}

int ScreenCase::issueOf(const LookFinding& finding) const {
  if (finding.check == "overlay-off-screen") return kPresentation;
  const std::pair<const char*, int> tabScreens[] = {
      {"HomeTabScreen", kTimeline},       {"MentionsTabScreen", kTimeline}, {"FavoritesTabScreen", kTimeline},
      {"MessagesTabScreen", kDetail},     {"SearchTabScreen", kSearchListsProfiles},
      {"ListsTabScreen", kSearchListsProfiles},
  };
  for (const auto& [screenClass, owner] : tabScreens)
    if (finding.screenClass.find(screenClass) != std::string::npos) return owner;
  return issue;
}

}  // namespace veltrin::gallery
