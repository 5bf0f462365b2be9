/*
 * Holds the table of screens the gallery can show and the steps that bring each one up, as a
 * person would reach it: a tab, a chosen row, a sheet, a popover or a chain of taps. Small
 * factories return functions that run later against a GalleryTour and answer whether the screen
 * was reached; the table ties each to a name, an issue number and the page kinds the screen makes.
 * Steps act on the live app, so most let it settle before they look at the result or act again.
 * The last method decides which issue a finding belongs to.
 */
#include "ScreenCases.h"

#include "Classes/compose/ComposeAppServices.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/detail/DetailAppServices.h"
#include "Classes/detail/TweetViewController.h"
#include "Classes/lists/CreateListViewController.h"
#include "Classes/lists/EditCreateListViewController.h"
#include "Classes/lists/ListDetailsViewController.h"
#include "Classes/lists/ListMembershipsViewController.h"
#include "Classes/lists/ListStatusesViewController.h"
#include "Classes/lists/ListsView.h"
#include "Classes/lists/UserListsViewController.h"
#include "Classes/profiles/EditProfileViewController.h"
#include "Classes/profiles/FriendFollowerViewController.h"
#include "Classes/profiles/ShowEditProfileViewController.h"
#include "Classes/search/SearchView.h"
#include "Classes/shell/InitialAccountSetupVC.h"
#include "Classes/shell/SettingsPopover.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/MyStatus.h"
#include "Classes/store/PhotoHosts.h"
#include "Classes/timeline/TimeLineView.h"
#include "platform/graphics/Image.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextView.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::gallery {

namespace ui = platform::ui;

namespace {

// Who mends the look of which screens.
constexpr int kPresentation = 39;
// Like the numbers around it, this is the second value of a table row and what issueOf answers
// with. The presentation number stands in no row; it is reached through issueOf alone.
constexpr int kShell = 42;
constexpr int kTimeline = 41;
constexpr int kDetail = 43;
constexpr int kSearchListsProfiles = 44;
constexpr int kSecondTour = 53;

// Without chooseRow the answer is true as soon as the tab is selected, even over an empty list.
// With it, the answer is that of choosing the first row, so an empty list can fail the case.
std::function<bool(GalleryTour&)> tab(int index, bool chooseRow) {
  return [index, chooseRow](GalleryTour& tour) {
    tour.selectTab(index);
    return !chooseRow || tour.chooseFirstRow();
  };
}

using Make = std::function<GalleryTour::Screen(GalleryTour&)>;
// Short names for the styles the rows below hand to tour.present.
constexpr int kFormSheet = ui::ViewController::FormSheet;
constexpr int kPageSheet = ui::ViewController::PageSheet;
constexpr int kFullScreen = ui::ViewController::FullScreen;

// Presented from the tab bar; in a navigation controller of its own unless `wrap` is false.
std::function<bool(GalleryTour&)> presented(Make make, int style, bool wrap = true) {
  // The screen is made when the case runs, not when the table is built, so accounts and statuses
  // are looked up at that moment. A maker may answer null, as statusScreen does without a status,
  // and that null goes on to tour.present, whose answer becomes the case's.
  return [make = std::move(make), style, wrap](GalleryTour& tour) { return tour.present(make(tour), style, wrap); };
}

// Asks for the current factory at each use instead of keeping a reference.
ShellScreens& screens() { return ShellScreens::current(); }

// Gives null when the home timeline has no newest status, and `make` is then not called, so makers
// may count on a status being there.
GalleryTour::Screen statusScreen(GalleryTour& tour,
                                 const std::function<GalleryTour::Screen(const std::shared_ptr<MyStatus>&)>& make) {
  auto status = tour.newestHomeStatus();
  return status ? make(status) : nullptr;
}

// The settings popover, then one of its rows: the choice screen it pushes.
std::function<bool(GalleryTour&)> settingsChoice(int section, int row) {
  return [section, row](GalleryTour& tour) {
    // This is a toggle, so the step counts on the popover being closed when the case starts. The
    // wait after it lets the popover come up before a row in it is chosen.
    SettingsPopover::toggle(tour.settingsPopover(), tour.selectedScreen());
    GalleryTour::settle();
    return tour.chooseSettingsRow(section, row);
  };
}

// The new composer, then what a person does in it.
std::function<bool(GalleryTour&)> composerThen(std::function<void(ComposeView&)> act) {
  return [act = std::move(act)](GalleryTour& tour) {
    // What an earlier screen attached stays with the shell until a composer sends or drops it.
    if (auto* services = ComposeAppServices::getDelegate()) services->attachedImages().clear();
    // The factory hands back a general screen, while `act` needs the composer's own methods. The
    // cast comes before presenting, so a screen of another class ends the case with nothing put
    // up.
    auto composer = std::dynamic_pointer_cast<ComposeView>(screens().makeComposer(""));
    if (!composer || !tour.present(composer, ui::ViewController::PageSheet, false)) return false;
    // Runs after the composer is presented, so typing, taps and popovers happen in a composer that
    // is already up. True afterwards means that the composer came up and `act` ran; what `act`
    // brought about is not looked at.
    act(*composer);
    GalleryTour::settle();
    return true;
  };
}

// The search tab, then one of its pickers from its button.
std::function<bool(GalleryTour&)> searchPicker(void (SearchView::*show)()) {
  // The picker is a pointer to a member function, so the three cases (recent searches, saved
  // searches, trends) share these steps and differ in the one method called. The answer is true
  // once the method has been called on a search screen.
  return [show](GalleryTour& tour) {
    tour.selectTab(3);
    auto* search = dynamic_cast<SearchView*>(tour.delegate().tabScreen(3));
    if (!search) return false;
    (search->*show)();
    GalleryTour::settle();
    return true;
  };
}

// The lists tab with its picker of the user's lists up, and (when `choose`) its first list picked.
std::function<bool(GalleryTour&)> listsPicker(bool choose) {
  return [choose](GalleryTour& tour) {
    tour.selectTab(4);
    auto* lists = dynamic_cast<ListsView*>(tour.delegate().tabScreen(4));
    if (!lists) return false;
    // Selecting the tab may already have the picker up; it is asked for only when none is visible,
    // so one that is open stays as it is.
    if (!lists->popoverController || !lists->popoverController->isPopoverVisible()) lists->showTrends();
    GalleryTour::settle();
    // Read again after the wait, since showTrends may have set or replaced it. From here on a
    // picker that is not visible fails the case, whether or not a list is to be chosen.
    auto picker = lists->popoverController;
    if (!picker || !picker->isPopoverVisible()) return false;
    return !choose || tour.chooseFirstRowOf(*picker->contentViewController()->view());
  };
}

// Presents `first` in a navigation controller of its own, then does on each screen on top what a person
// does there; whether the screen the last step pushes is a `Pushed`.
using Step = std::function<bool(GalleryTour&, ui::View&)>;
// `Pushed` is the class the last step must leave on top. The steps run in order, each on the
// screen the one before it left there, and the first that answers false ends the case. For
// "profile-list-edit" that is the own profile, its lists button, the first list's detail button,
// then row 0 of section 2, after which the top must be an EditCreateListViewController.
template <typename Pushed>
std::function<bool(GalleryTour&)> pushedFrom(Make first, std::vector<Step> steps) {
  return [first = std::move(first), steps = std::move(steps)](GalleryTour& tour) {
    auto screen = first(tour);
    // A maker's null stops here, before a navigation controller is built around it.
    if (!screen) return false;
    // Made here and presented with `wrap` false, because the steps need this very controller to
    // find the screen on top; one that tour.present made itself would be out of their reach.
    auto navigation = std::make_shared<ui::NavigationController>(screen);
    if (!tour.present(navigation, kFormSheet, false)) return false;
    for (const auto& step : steps)
      if (!step(tour, *navigation->topViewController()->view())) return false;
    // A tap can succeed and yet push another screen, or none, so the class on top is tested as
    // well.
    return dynamic_cast<Pushed*>(navigation->topViewController().get()) != nullptr;
  };
}

Step tapRow(int section, int row) {
  return [section, row](GalleryTour& tour, ui::View& screen) { return tour.chooseRowOf(screen, section, row); };
}

GalleryTour::Screen ownLists(GalleryTour& tour) {
  return UserListsViewController::initWithUserAndType(tour.delegate().activeUsername().value_or(""), 0);
}

// A list's details open from the detail button of its row.
bool openFirstListDetails(GalleryTour& tour, ui::View& lists) { return tour.tapFirstRowAccessoryOf(lists); }

// A tap on the button a screen shows under `label` (what `label` makes of the tour).
Step tapButton(std::function<std::string(GalleryTour&)> label) {
  // The label is worked out at the tap, not when the table is built, because it may depend on who
  // is signed in: for the active user "farah" the lists button is looked up as "farah's Lists".
  // The wait follows even a tap that failed, and the tap's own result is returned.
  return [label = std::move(label)](GalleryTour& tour, ui::View& screen) {
    bool tapped = veltrin::testing::ControlFinder::byAccessibilityLabel(screen, label(tour)).tap();
    GalleryTour::settle();
    return tapped;
  };
}

GalleryTour::Screen otherProfile(GalleryTour& tour) { return screens().makeProfileLarge(tour.otherScreenName()); }

// Takes the first account of the list, and gives null when there is none.
GalleryTour::Screen ownProfile(GalleryTour& tour) {
  auto& accounts = tour.delegate().accountsInfo();
  return accounts.empty() ? nullptr : screens().makeMyProfileLarge(accounts.front());
}

// A photo in the composer, as the image picker leaves it.
void attachPhoto(ComposeView& composer) {
  // The picture goes into the shell's list first; updateAttachments then has the composer take
  // account of it. In the other order the composer would be brought up to date before the picture
  // was there.
  if (auto* services = ComposeAppServices::getDelegate())
    services->attachedImages().push_back(platform::graphics::Image::named("appIcon256.png"));
  composer.updateAttachments();
}

// The home pane shows the first status whose page has a link `wanted` takes, and a tap on the link
// opens what it leads to. False when no status in reach has such a link.
std::function<bool(GalleryTour&)> paneLink(std::function<bool(const std::string& href)> wanted) {
  // Tries rows 0 to 39 of the home list's only section used here, and stops sooner when a row
  // cannot be chosen, as past the end of a short list. The first link that `wanted` accepts
  // settles the answer: if row 3 has one, rows 4 and up are not tried, even when the tap on it
  // opens nothing.
  return [wanted = std::move(wanted)](GalleryTour& tour) {
    constexpr int kRowsTried = 40;
    tour.selectTab(0);
    auto* home = dynamic_cast<TimeLineView*>(tour.delegate().tabScreen(0));
    if (!home) return false;
    for (int row = 0; row < kRowsTried && tour.chooseRowOf(*home->view(), 0, row); ++row) {
      GalleryTour::settle();
      // A row that leaves no page in the pane has no links to look through, so the search goes on
      // with the next row.
      if (!home->tweetContent) continue;
      for (const auto& link : home->tweetContent->links()) {
        if (!wanted(link.href)) continue;
        // Taps the link through the page that shows it, so the app's own handling of the href
        // runs. A link that cannot be activated fails the case at once.
        if (!ui::ControllerTestDriver::activateLink(*home->tweetContent, link.href)) return false;
        // What the link opens may take a moment to come up; the test after this would otherwise
        // look too early.
        GalleryTour::settle();
        // A screen over the window, or one that takes the whole of it.
        return tour.presentsSomething() || home->modalViewController() != nullptr;
      }
    }
    return false;
  };
}

using Mode = DetailAppServices::ComposeMode;

// A timeline's pane: the status's own page, the pane's after a long text or a turn, and its mail.
const std::vector<const PageKind*> kTimelinePages = {&page_kinds::kTimelineStatus, &page_kinds::kHomePaneStatus,
                                                     &page_kinds::kStatusMail};

}  // namespace

// The table is built at the first call and shared from then on; building it opens no screen, as
// the rows hold functions to be run later. Call it once this file's constants are set up, not from
// another file's static initialiser, since the rows read kTimelinePages.
const std::vector<ScreenCase>& ScreenCase::all() {
  static const std::vector<ScreenCase> cases = {
      {"home", kTimeline, tab(0, false)},
      {"home-chosen", kTimeline, tab(0, true), true, kTimelinePages},
      {"mentions", kTimeline, tab(1, false)},
      {"mentions-chosen", kTimeline, tab(1, true), true, kTimelinePages},
      {"messages", kDetail, tab(2, false)},
      {"messages-chosen", kDetail, tab(2, true), true, {&page_kinds::kDirectMessage, &page_kinds::kConversationMail}},
      {"search", kSearchListsProfiles, tab(3, false)},
      {"search-chosen", kSearchListsProfiles,
       [](GalleryTour& tour) {
         tour.selectTab(3);
         auto* search = dynamic_cast<SearchView*>(tour.delegate().tabScreen(3));
         if (!search) return false;
         // The case needs a term with results: with an empty list there is no first row to choose
         // and no pane to show.
         search->updateSearch("the");
         GalleryTour::settle();
         return tour.chooseFirstRow();
       },
       true,
       {&page_kinds::kSearchResult, &page_kinds::kSearchPaneStatus, &page_kinds::kSearchResultMail}},
      // A search that finds nothing: the term stays in the bar over an empty list, and no pane.
      {"search-none", kSearchListsProfiles,
       [](GalleryTour& tour) {
         tour.selectTab(3);
         auto* search = dynamic_cast<SearchView*>(tour.delegate().tabScreen(3));
         if (!search) return false;
         search->updateSearch("qqzxjvkw");
         GalleryTour::settle();
         // All three must hold. An empty list alone would also fit a search still under way, so no
         // client may be left at work; and the hidden top view shows that no pane is up.
         return search->searchResults.empty() && !search->twitterClient && search->topView->isHidden();
       }},
      {"lists", kSearchListsProfiles, tab(4, false)},
      {"favourites", kTimeline, tab(5, false)},
      {"favourites-chosen", kTimeline, tab(5, true), true, kTimelinePages},
      {"settings", kShell,
       [](GalleryTour& tour) {
         SettingsPopover::toggle(tour.settingsPopover(), tour.selectedScreen());
         GalleryTour::settle();
         // Tests that the popover exists before asking whether it shows, because the toggle's
         // effect is read back from the tour.
         return tour.settingsPopover() && tour.settingsPopover()->isPopoverVisible();
       }},
      {"accounts", kShell, presented([](GalleryTour&) { return screens().makeAccounts(); }, kFullScreen, false)},
      {"detail", kDetail,
       presented([](GalleryTour& tour) { return statusScreen(tour, [](auto s) { return screens().makeTweetDetail(s); }); },
                 kFormSheet),
       false,
       // Its own page, its long text's and its mail's.
       {&page_kinds::kTimelineStatus, &page_kinds::kCompactStatus, &page_kinds::kDirectMessage}},
      {"reply-chain", kDetail,
       presented([](GalleryTour& tour) { return statusScreen(tour, [](auto s) { return screens().makeConversation(s, {}); }); },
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
      {"profile", kSearchListsProfiles, presented(otherProfile, kFormSheet)},
      {"own-profile", kSearchListsProfiles, presented(ownProfile, kFormSheet)},
      {"search-results", kSearchListsProfiles,
       presented([](GalleryTour&) { return screens().makeSearchResults("the"); }, kFormSheet)},
      {"place-map", kSearchListsProfiles,
       presented([](GalleryTour&) { return screens().makeNearbyMap("51.5007,-0.1246"); }, kFormSheet)},
      // The map icon of a status with a place: the "Location" sheet.
      {"map-sheet", kSecondTour, paneLink([](const std::string& href) { return href.rfind("mapimage://", 0) == 0; }),
       false, kTimelinePages},
      {"photo-popover", kSecondTour,
       paneLink([](const std::string& href) { return PhotoHosts::isPhotoLink(href, true); }), true, kTimelinePages},
      {"conversation-popover", kSecondTour,
       [](GalleryTour& tour) {
         auto* home = dynamic_cast<TimeLineView*>(tour.delegate().tabScreen(0));
         // Builds the tab step and runs it on the spot, so that the home list has a chosen row
         // before showThread is called for it. A home list without rows to choose ends the case
         // here.
         if (!home || !tab(0, true)(tour)) return false;
         home->showThread();
         GalleryTour::settle();
         return home->popoverController && home->popoverController->isPopoverVisible();
       },
       true,
       kTimelinePages},
      {"photo-viewer", kDetail,
       presented([](GalleryTour& tour) {
         // The picture comes from the newest home status; without one the maker gives null.
         auto status = tour.newestHomeStatus();
         return status ? screens().makeMiddleImagePreviewer(status->pImageURL().text(), {}) : nullptr;
       }, kFormSheet)},
      {"composer-photo", kDetail, composerThen(attachPhoto)},
      {"composer-close-sheet", kDetail,
       composerThen([](ComposeView& composer) {
         // Types first, so the close button is tapped while the composer holds unsent text, and
         // what shows is its answer to that.
         ui::TestDriver::type(*composer.TweetText(), "Half a thought");
         ui::TestDriver::tap(*composer.closeButton());
       }),
       true},
      {"attachments", kDetail,
       composerThen([](ComposeView& composer) {
         // Attaches a photo before the attachments are shown, so that the list has something in
         // it.
         attachPhoto(composer);
         composer.showAttachments();
       }),
       true},
      {"hashtag-picker", kDetail,
       composerThen([](ComposeView& composer) {
         // Leaves text in the composer before the picker opens, so the two are seen together.
         ui::TestDriver::type(*composer.TweetText(), "Reading about ");
         composer.attachHashTag();
       }),
       true},
      {"settings-rotate", kShell, settingsChoice(0, 0)},
      {"settings-load", kShell, settingsChoice(0, 1)},
      {"settings-refresh", kShell, settingsChoice(0, 2)},
      {"settings-theme", kShell, settingsChoice(1, 0)},
      {"settings-font-size", kShell, settingsChoice(1, 1)},
      {"settings-show-name", kShell, settingsChoice(1, 2)},
      {"settings-image-service", kShell, settingsChoice(2, 0)},
      {"settings-url-shortener", kShell, settingsChoice(2, 1)},
      {"settings-read-later", kShell, settingsChoice(2, 2)},
      {"settings-snippets", kShell, settingsChoice(2, 3)},
      {"settings-read-later-menu", kShell, settingsChoice(2, 4)},
      {"settings-link-service-id", kShell, settingsChoice(2, 5)},
      {"settings-follow-friday", kShell, settingsChoice(3, 0)},
      {"settings-about", kShell, settingsChoice(5, 0)},
      {"clear-cache-alert", kShell,
       [](GalleryTour& tour) {
         SettingsPopover::toggle(tour.settingsPopover(), tour.selectedScreen());
         GalleryTour::settle();
         // The row is tapped on the navigation controller's top screen, so the popover's content
         // has to be one; with no popover, or other content, the pointer is null and the case
         // fails.
         auto navigation = tour.settingsPopover() ? std::dynamic_pointer_cast<ui::NavigationController>(
                                                        tour.settingsPopover()->contentViewController())
                                                  : nullptr;
         // The order counts: the row is chosen first, and only then are the visible alerts looked
         // at, since the tap is what raises the alert.
         return navigation && tour.chooseRowOf(*navigation->topViewController()->view(), 6, 0) &&
                !ui::AlertView::visibleAlerts().empty();
       }},
      {"sign-in", kShell, presented([](GalleryTour&) { return std::make_shared<InitialAccountSetupVC>(); }, kFormSheet)},
      // With a bar of its own, presented alone as the settings present it.
      {"link-key-form", kShell, presented([](GalleryTour&) { return screens().makeBitLyApiKey(); }, kFormSheet, false)},
      {"read-later-login", kShell, presented([](GalleryTour&) { return screens().makeInstaPaperLogin(); }, kFormSheet)},
      {"read-it-later-login", kShell,
       presented([](GalleryTour&) { return screens().makeReadItLaterLogin(); }, kFormSheet)},
      {"recent-searches", kSearchListsProfiles, searchPicker(&SearchView::showRecentsView)},
      {"saved-searches", kSearchListsProfiles, searchPicker(&SearchView::showSavedSearches)},
      {"trends", kSearchListsProfiles, searchPicker(&SearchView::showTrends)},
      {"lists-picker", kSearchListsProfiles, listsPicker(false), true},
      {"list-chosen", kSearchListsProfiles, listsPicker(true), false, kTimelinePages},
      // A status of a profile's Tweets, pushed inside the profile sheet.
      {"profile-status", kSearchListsProfiles,
       pushedFrom<TweetViewController>(otherProfile, {tapButton([](GalleryTour&) { return "tweets"; }), tapRow(0, 0)}),
       false,
       // The status screen's own pages, as "detail"'s.
       {&page_kinds::kTimelineStatus, &page_kinds::kCompactStatus, &page_kinds::kDirectMessage}},
      // Edit List, pushed inside the own profile's sheet through its lists and a list's details.
      {"profile-list-edit", kSearchListsProfiles,
       pushedFrom<EditCreateListViewController>(
           ownProfile, {tapButton([](GalleryTour& tour) { return tour.delegate().activeUsername().value_or("") + "'s Lists"; }),
                        openFirstListDetails, tapRow(2, 0)})},
      {"own-lists", kSearchListsProfiles, presented(ownLists, kFormSheet)},
      {"list-details", kSearchListsProfiles, pushedFrom<ListDetailsViewController>(ownLists, {openFirstListDetails})},
      // A list's tweets, from its row.
      {"list-tweets", kSearchListsProfiles, pushedFrom<ListStatusesViewController>(ownLists, {tapRow(0, 0)})},
      // The details' "Edit List" row.
      {"list-edit", kSearchListsProfiles,
       pushedFrom<EditCreateListViewController>(ownLists, {openFirstListDetails, tapRow(2, 0)})},
      {"list-memberships", kSearchListsProfiles,
       presented([](GalleryTour& tour) { return ListMembershipsViewController::initWithUser(tour.otherScreenName()); },
                 kFormSheet)},
      {"list-new", kSearchListsProfiles,
       presented([](GalleryTour&) { return std::make_shared<CreateListViewController>(); }, kFormSheet)},
      {"friends", kSearchListsProfiles,
       presented([](GalleryTour& tour) { return FriendFollowerViewController::create(tour.otherScreenName(), false); },
                 kFormSheet)},
      {"followers", kSearchListsProfiles,
       presented([](GalleryTour& tour) { return FriendFollowerViewController::create(tour.otherScreenName(), true); },
                 kFormSheet)},
      {"profile-editor", kSearchListsProfiles,
       presented([](GalleryTour& tour) -> GalleryTour::Screen {
         // With no account there is nothing to edit, and null goes to tour.present.
         auto& accounts = tour.delegate().accountsInfo();
         return accounts.empty() ? nullptr : ShowEditProfileViewController::create(accounts.front());
       }, kFormSheet)},
      // The editor's "Name" row.
      {"profile-field-editor", kSearchListsProfiles,
       pushedFrom<EditProfileViewController>(
           [](GalleryTour& tour) -> GalleryTour::Screen {
             // The same first screen as "profile-editor", but here a null ends the case inside
             // pushedFrom, before anything is presented.
             auto& accounts = tour.delegate().accountsInfo();
             return accounts.empty() ? nullptr : ShowEditProfileViewController::create(accounts.front());
           },
           {tapRow(1, 0)})},
      {"browser", kShell, presented([](GalleryTour&) { return screens().makeWebView("https://www.example.com/"); }, kFullScreen, false)},
      {"row-action-sheet", kTimeline,
       [](GalleryTour& tour) {
         auto* home = dynamic_cast<TimeLineView*>(tour.delegate().tabScreen(0));
         if (!home || !tab(0, true)(tour)) return false;
         // Acts on the row chosen just before, which is why a failed choice returns first. The
         // sheet is then read from the home screen's own field, not from the tour.
         home->retweet();
         GalleryTour::settle();
         return home->actionSheet != nullptr;
       },
       true,
       // The chosen row's page shows beside the sheet.
       kTimelinePages},
      {"notice-panel", kShell,
       [](GalleryTour& tour) {
         // Draws the notice in the tab bar controller's view, over whichever tab is selected. The
         // case answers true without looking for the panel.
         VeltrinHDAppDelegate::showNotification("Loading…", tour.tabs().view().get());
         return true;
       }},
  };
  return cases;
}

// Goes from the narrowest rule to the widest: the kind of check, then the tab screen the finding
// lies in, then the case's own number. A fault in HomeTabScreen seen behind the "composer" sheet
// thus goes to 41, not to the composer's 43, while one in the composer itself stays with 43.
int ScreenCase::issueOf(const LookFinding& finding) const {
  // Comes first, so an overlay off the screen goes to 39 even when its class is one of the tab
  // screens below.
  if (finding.check == "overlay-off-screen") return kPresentation;
  const std::pair<const char*, int> tabScreens[] = {
      {"HomeTabScreen", kTimeline},       {"MentionsTabScreen", kTimeline}, {"FavoritesTabScreen", kTimeline},
      {"MessagesTabScreen", kDetail},     {"SearchTabScreen", kSearchListsProfiles},
      {"ListsTabScreen", kSearchListsProfiles},
  };
  // The name may stand anywhere in screenClass, so one with a namespace in front still matches.
  // The first match wins, so a new entry whose name contains another's belongs before it.
  for (const auto& [screenClass, owner] : tabScreens)
    if (finding.screenClass.find(screenClass) != std::string::npos) return owner;
  return issue;
}

}  // namespace veltrin::gallery
