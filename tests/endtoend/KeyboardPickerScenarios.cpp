// The child that types into the composer's pickers by hand: the composer opened from Home, its text clicked
// and typed into, then the friends picker opened over it (its loading alert answered with Return), its search
// field clicked, a friend's name typed, cut, pasted back and edited with Backspace, Tab and Return pressed,
// and a found friend clicked; then the hashtag picker likewise with a part of a stored search. It reports what
// each search field holds, what the lists show and what lands in the composer's text.
//
// Another run presents one view after another over a field being edited and types every kind of key at each:
// the settings popover over Home's filter bar, the Clear Cache alert over it (keys pressed with the click that
// opens it, then Return once read), the composer's sheet over the filter bar, its close sheet (Save as Draft /
// Don't Save / Cancel) over its text, and the friends picker over it. It reports what each field holds
// afterwards.
//
// A third run opens each picker over the composer's text and types into its search field, and shows the close
// sheet over it, then closes each by Esc, by a choice and by a click outside, and types a word and Return: it
// reports the line of the composer's text, as the renderer draws it, that the word landed on.
#include <gtk/gtk.h>

#include <chrono>
#include <cmath>
#include <sstream>

#include "Classes/compose/AllContacts.h"
#include "Classes/compose/AttachRecentSearchViewController.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/shell/SettingsViewController.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/store/UserAccount.h"
#include "DrawnTexts.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/ViewRenderer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"
#include "support/controls/ControlFinder.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;
using veltrin::testing::ControlFinder;

class PickersByHand : public WindowScript {
 public:
  PickersByHand(ScenarioChild& child, WindowDriver& hands) : WindowScript(child, hands) {
    // Its steps report little until the pickers: on a loaded machine the parent would take the child for
    // hung, and end it before a failure could say why.
    hands_.tellWhileWaiting([&child] { child.report("still waiting"); });
  }

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    hands_.onMain([] {
      auto& defaults = platform::foundation::UserDefaults::standardUserDefaults();
      defaults.setObject(platform::foundation::Array{"Apple", "#ipad", "pear"}, "recentsearches");
    });
    return openComposer() || friends() || hashtags() ? 1 : 0;
  }

  int presentedKeys() {
    if (int failed = windowWithHomeRows()) return failed;
    return filterBehind() || settingsOverTheFilter() || clearCacheAlert() || composerOverTheFilter() ||
                   closeSheetOverTheText() || pickerOverTheText()
               ? 1
               : 0;
  }

  // Each way of closing what opens over the composer's text, then a word and Return typed: where it lands.
  int typingAfterClosing() {
    if (int failed = windowWithHomeRows()) return failed;
    hands_.onMain([] {
      platform::foundation::UserDefaults::standardUserDefaults().setObject(platform::foundation::Array{"pear"},
                                                                           "recentsearches");
    });
    if (int failed = openComposer()) return failed;
    using Step = int (PickersByHand::*)();
    struct Row {
      const char* what;
      Step open, close;
      const char* word;
    };
    const Row rows[] = {
        {"the hashtag picker by Esc", &PickersByHand::hashtagsTyped, &PickersByHand::escapeOnce, "alpha"},
        {"the hashtag picker by a choice", &PickersByHand::hashtagsTyped, &PickersByHand::firstHashtag, "bravo"},
        {"the hashtag picker by a click outside", &PickersByHand::hashtagsTyped, &PickersByHand::clickOutside, "charlie"},
        {"the friends picker by Esc", &PickersByHand::friendsTyped, &PickersByHand::escapeSearchThenPicker, "delta"},
        {"the friends picker by a click outside", &PickersByHand::friendsTyped, &PickersByHand::clickOutside, "echo"},
        {"the close sheet by Esc", &PickersByHand::closeSheet, &PickersByHand::escapeOnce, "foxtrot"},
        {"the close sheet by Cancel", &PickersByHand::closeSheet, &PickersByHand::cancelSheet, "golf"},
        {"the close sheet by a click outside", &PickersByHand::closeSheet, &PickersByHand::clickOutside, "hotel"},
    };
    for (const Row& row : rows) {
      if (int failed = (this->*row.open)()) return failed;
      if (int failed = (this->*row.close)()) return failed;
      if (!hands_.waitFor([] { return !overComposer(); }, 30)) return fail(std::string("closing ") + row.what + " left it up");
      if (int failed = typeAfter(row.what, row.word)) return failed;
    }
    return 0;
  }

 private:
  // A button of the composer by the image it shows (either theme's).
  Point composerButton(const std::string& dark, const std::string& light) {
    for (const auto& name : {dark, light}) {
      auto found = ControlFinder::all(*sheet_->view(), ControlFinder::Query::image(name));
      if (!found.empty()) return middle(found.front().frameInWindow());
    }
    return {-1, -1};
  }

  // The picker the composer's popover shows, once it shows one of that kind.
  template <typename Picker>
  std::shared_ptr<Picker> shownPicker() {
    auto& popover = sheet_->popoverController();
    if (!popover || !popover->isPopoverVisible()) return nullptr;
    auto content = popover->contentViewController();
    if (auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(content))
      content = navigation->topViewController();
    auto picker = std::dynamic_pointer_cast<Picker>(content);
    return picker && picker->isViewLoaded() && picker->view()->window() ? picker : nullptr;
  }

  // Where a search bar's field lies on the screen.
  static Point fieldOf(const platform::ui::SearchBar& bar) {
    Rect field = bar.convertRectToView(platform::display::ChromeLayout::searchBar(bar).field, nullptr);
    return {field.minX() + 30, field.midY()};
  }

  static Point rowOf(platform::ui::TableView& table, int row) {
    auto rect = table.convertRectToView(table.rectForRow(platform::ui::IndexPath::forRow(row, 0)), nullptr);
    return middle(rect);
  }

  // Off the main thread only.
  std::string composerText() {
    std::string text;
    hands_.onMain([&] { text = sheet_->TweetText()->text(); });
    return text;
  }

  // Every kind of key a person might type at something presented, ending with Esc where `thenEscape`.
  void everyKey(bool thenEscape) {
    hands_.type("xy");
    hands_.keys({"Return", "BackSpace", "Left", "Down", "Tab"});
    hands_.type("z");
    if (thenEscape) hands_.keys({"Escape"});
  }

  std::string filterText() {
    std::string text;
    hands_.onMain([&] { text = home().theSearchBar->text(); });
    return text;
  }

  static bool popoverUp() { return !platform::ui::Popover::visiblePopovers().empty(); }
  static bool overComposer() { return popoverUp() || !platform::ui::ActionSheet::visibleSheets().empty(); }

  // The hashtag picker opened, and letters typed into it: its search field takes them.
  int hashtagsTyped() {
    std::shared_ptr<AttachRecentSearchViewController> picker;
    if (!hands_.clickUntil([&] { return composerButton("hashesCompose.png", "hashesCompose2.png"); },
                           [&] { return (picker = shownPicker<AttachRecentSearchViewController>()) != nullptr; }))
      return fail("the hashtag button opened no picker");
    hands_.type("pe");
    if (!hands_.waitFor([&] { return picker->searchBar()->text() == "pe"; }, 30))
      return fail("the hashtag picker's field took no typing");
    return 0;
  }

  // The friends picker opened, and letters typed into it.
  int friendsTyped() {
    std::shared_ptr<AllContacts> picker;
    if (int failed = openFriends(&picker, nullptr)) return failed;
    hands_.type("el");
    if (!hands_.waitFor([&] { return picker->searchBar()->text() == "el"; }, 30))
      return fail("the friends picker's field took no typing");
    return 0;
  }

  // Esc on the composer holding text: its close sheet.
  int closeSheet() {
    hands_.keys({"Escape"});
    if (!hands_.waitFor([] { return !platform::ui::ActionSheet::visibleSheets().empty(); }, 30))
      return fail("Esc showed no close sheet");
    return 0;
  }

  int escapeOnce() {
    hands_.keys({"Escape"});
    return 0;
  }

  // The first Esc ends the friends search, as its Cancel does; the next closes the picker.
  int escapeSearchThenPicker() {
    auto picker = shownPicker<AllContacts>();
    if (!picker) return fail("the friends picker went before Esc");
    hands_.keys({"Escape"});
    if (!hands_.waitFor([&] { return !picker->searchController()->isActive(); }, 30)) return fail("Esc left the search on");
    hands_.keys({"Escape"});
    return 0;
  }

  // The typed tag, the list's first row.
  int firstHashtag() {
    auto picker = shownPicker<AttachRecentSearchViewController>();
    if (!picker) return fail("the hashtag picker went before its choice");
    auto results = picker->searchController()->searchResultsTableView();
    if (!hands_.clickUntil([&] { return results->window() ? rowOf(*results, 0) : Point{-1, -1}; }, [] { return !popoverUp(); }))
      return fail("the typed tag clicked left the picker up");
    return 0;
  }

  // A click on the composer's sheet, far from its text, its buttons and what is over it.
  int clickOutside() {
    if (!hands_.clickUntil([&] {
          Rect sheet = WindowDriver::onScreen(*sheet_->view());
          return Point{sheet.minX() + 30, sheet.maxY() - 30};
        }, [] { return !overComposer(); }))
      return fail("a click outside left it up");
    return 0;
  }

  int cancelSheet() {
    if (!hands_.clickUntil([] { return titled("Cancel"); }, [] { return platform::ui::ActionSheet::visibleSheets().empty(); }))
      return fail("Cancel left the close sheet up");
    return 0;
  }

  // `word` and Return typed once `what` closed: the composer's line holding it as the renderer draws the text,
  // and whether Return followed it. Where it went nowhere, the text is clicked, as a person would, for the
  // next row.
  int typeAfter(const std::string& what, const std::string& word) {
    hands_.type(word);
    hands_.keys({"Return"});
    auto& text = *sheet_->TweetText();
    const std::string ending = word + "\n";
    const bool landed = hands_.waitFor([&] {
      const std::string& now = text.text();
      return now.size() >= ending.size() && now.compare(now.size() - ending.size(), ending.size(), ending) == 0;
    }, 30);
    std::string line = "none";
    hands_.onMain([&] {
      gallery::DrawnTexts record;
      platform::display::ViewRenderer straight;
      straight.setKeepsSurfaces(false);
      (void)straight.renderToImage(text);
      for (const auto& drawn : record.texts()) {
        std::istringstream lines(drawn.command.text);
        for (std::string each; std::getline(lines, each);)
          if (each.find(word) != std::string::npos) line = "'" + each + "'";
      }
    });
    child_.report("after " + what + ": " + line + (landed ? " then a new line" : " text '" + composerText() + "'"));
    if (!landed && !hands_.clickUntil([&] { return middle(WindowDriver::onScreen(text)); }, [&] { return text.isFirstResponder(); }))
      return fail("the composer's text did not take the keyboard back");
    return 0;
  }

  int filterBehind() {
    auto& bar = *home().theSearchBar;
    if (!hands_.clickUntil([&] { return fieldOf(bar); }, [&] { return bar.isFirstResponder(); }))
      return fail("the filter bar did not take the keyboard");
    hands_.type("behind");
    if (!hands_.waitFor([&] { return bar.text() == "behind"; }, 30)) return fail("the filter bar took no typing");
    return 0;
  }

  // A popover with no field over the main window: Esc closes it and nothing else takes a key.
  int settingsOverTheFilter() {
    if (!hands_.clickUntil([&] { return barItem(home().settingsButton); }, popoverUp))
      return fail("the settings button opened nothing");
    everyKey(true);
    const bool closed = hands_.waitFor([] { return !popoverUp(); }, 30);
    child_.report(std::string("settings popover ") + (closed ? "closed" : "stayed") + " filter '" + filterText() + "'");
    return 0;
  }

  // Space and Return pressed before the alert was seen answer nothing; Return once it has been read presses Yes.
  int clearCacheAlert() {
    if (!hands_.clickUntil([&] { return barItem(home().settingsButton); }, popoverUp))
      return fail("the settings button opened nothing");
    const auto row = platform::ui::IndexPath::forRow(0, 6);
    std::shared_ptr<platform::ui::TableView> table;
    if (!hands_.waitFor([&] {
          auto popovers = platform::ui::Popover::visiblePopovers();
          auto content = popovers.empty() ? nullptr : popovers.back()->contentViewController();
          if (auto navigation = std::dynamic_pointer_cast<platform::ui::NavigationController>(content))
            content = navigation->topViewController();
          auto settings = std::dynamic_pointer_cast<SettingsViewController>(content);
          table = settings && settings->isViewLoaded() ? settings->tableView() : nullptr;
          if (table) table->scrollToRow(row, platform::ui::TableView::ScrollPosition::Middle, false);
          return table != nullptr;
        }, 30))
      return fail("the settings show no list");
    Point at;
    hands_.onMain([&] { at = middle(table->convertRectToView(table->rectForRow(row), nullptr)); });
    Point inWindow;
    if (!hands_.windowPoint(at, &inWindow)) return fail("the Clear Cache row is not in the window");
    // Space and Return pressed right after the click, while the program's loop waits: they arrive with it, so
    // they are older than the alert it brings up however slowly the machine then shows it.
    hands_.onMain([&] { hands_.clickAndKeysAtOnce(inWindow, {"space", "Return"}); });
    std::shared_ptr<platform::ui::AlertView> alert;
    const bool shown = hands_.waitFor([&] {
      auto alerts = platform::ui::AlertView::visibleAlerts();
      if (alerts.empty() || alerts.back()->title() != "Clear Cache") return false;
      alert = alerts.back();
      return true;
    }, 30);
    // Keys that answered it at once leave nothing to see (as does a row that shows no alert).
    if (!shown) child_.report("clear cache keys before it shows no alert stayed up");
    else if (int failed = answerClearCache(*alert)) return failed;
    hands_.keys({"Escape"});
    if (!hands_.waitFor([] { return !popoverUp(); }, 30)) return fail("Esc left the settings up");
    return 0;
  }

  // Reports how the Clear Cache alert answered the keys pressed before it showed, and Return once read.
  int answerClearCache(platform::ui::AlertView& alert) {
    const bool read = readAlert(alert);
    auto answer = [&] {
      std::string said;
      hands_.onMain([&] { said = alert.isVisible() ? "left it up" : "pressed " + alert.buttonTitleAtIndex(alert.clickedButtonIndex()); });
      return said;
    };
    const std::string early = answer();
    if (early == "left it up") {
      if (!read) return fail("the Clear Cache alert did not show in the window");
      hands_.keys({"Return"});
      hands_.waitFor([&] { return !alert.isVisible(); }, 30);
    }
    child_.report("clear cache keys before it shows " + early + ", Return once read " + answer());
    return 0;
  }

  // The composer's sheet over the filter bar being edited: before its text is clicked, no key reaches the bar.
  int composerOverTheFilter() {
    if (int failed = showComposer()) return failed;
    hands_.type("xy");
    hands_.keys({"Return", "BackSpace", "Left", "Down"});
    if (int failed = editComposerText("Keyboard test")) return failed;
    child_.report("composer sheet filter '" + filterText() + "'");
    return 0;
  }

  // Esc on the composer holding text shows its close sheet, which takes Esc (its Cancel) and nothing else.
  int closeSheetOverTheText() {
    auto sheetUp = [] { return !platform::ui::ActionSheet::visibleSheets().empty(); };
    hands_.keys({"Escape"});
    if (!hands_.waitFor(sheetUp, 30)) return fail("Esc showed no close sheet");
    everyKey(true);
    const bool closed = hands_.waitFor([&] { return !sheetUp(); }, 30);
    bool composerUp = false;
    hands_.onMain([&] { composerUp = sheet_->view()->window() != nullptr; });
    child_.report(std::string("close sheet ") + (closed ? "closed" : "stayed") + (composerUp ? ", composer up" : ", composer gone") +
                  " text '" + composerText() + "'");
    return 0;
  }

  // The friends picker takes the typing from when it opens, into its search field, and none of it reaches
  // the composer's text.
  int pickerOverTheText() {
    std::shared_ptr<AllContacts> picker;
    if (int failed = openFriends(&picker, nullptr)) return failed;
    hands_.type("eli");
    hands_.keys({"BackSpace", "Left", "Down", "Tab"});
    auto& bar = *picker->searchBar();
    hands_.waitFor([&] { return bar.text() == "el"; }, 30);
    std::string line;
    hands_.onMain([&] { line = "picker search '" + bar.text() + "' text '" + sheet_->TweetText()->text() + "'"; });
    child_.report(line);
    return 0;
  }

  int showComposer() {
    auto opened = [&] {
      sheet_ = std::dynamic_pointer_cast<ComposeView>(home().modalViewController());
      return sheet_ && sheet_->isViewLoaded() && sheet_->view()->window();
    };
    if (!hands_.clickUntil([&] { return barItem(home().newTweetButton); }, opened))
      return fail("the new tweet button opened nothing");
    return 0;
  }

  // The composer's text clicked and `words` typed over all it held.
  int editComposerText(const std::string& words) {
    auto& text = *sheet_->TweetText();
    // The text takes the keyboard as the composer opens: the click has landed once the window has handled
    // it, press and release.
    unsigned long pressesBefore = 0;
    hands_.onMain([&] { pressesBefore = hands_.pressesHandled(); });
    if (!hands_.clickUntil([&] { return middle(WindowDriver::onScreen(text)); }, [&] {
          return text.isFirstResponder() && hands_.pressesHandled() > pressesBefore && !hands_.touchUnderWay();
        }))
      return fail("the composer's text did not take the keyboard");
    hands_.keys({"ctrl+a"});
    hands_.type(words);
    const auto typed = std::chrono::steady_clock::now();
    if (!hands_.waitFor([&] { return text.text() == words; }, 30)) return typingMissed(text, words, typed);
    return 0;
  }

  // Why the composer's text did not hold the typing in time: what it holds, which keys it still owes,
  // whether they came in the end (a window slow to hand them on) or never, and what else could have taken
  // them (the X keyboard focus on another window, a page or anything presented over the composer).
  int typingMissed(platform::ui::TextView& text, const std::string& words, std::chrono::steady_clock::time_point typed) {
    const bool windowFocused = xdotool({"getwindowfocus"}) == hands_.windowId();
    std::string held, elsewhere;
    bool responder = false, inputHeld = false;
    hands_.onMain([&] {
      held = text.text();
      responder = text.isFirstResponder();
      inputHeld = hands_.inputHeld();
      elsewhere = whatElseTakesKeys();
    });
    const bool whole = held == words || hands_.waitFor([&] { return text.text() == words; }, 30);
    const long after = std::lround(std::chrono::duration<double>(std::chrono::steady_clock::now() - typed).count());
    return fail("the composer took no typing (Ctrl+A, then '" + words + "') within 30 s: its text was '" + held + "', " +
                owedKeys(held, words) + (responder ? "" : ", and it no longer held the keyboard") +
                (inputHeld ? ", and the window still held input back" : "") +
                (windowFocused ? "" : ", and the X keyboard focus was on another window") + elsewhere +
                (whole ? "; it held all of the typing " : "; it held not all of the typing even ") + std::to_string(after) +
                " s after it was typed");
  }

  // Main thread: what takes keys away from the composer's text, if anything: a page or other widget
  // holding the window's keyboard, or an alert, action sheet or popover up over it.
  static std::string whatElseTakesKeys() {
    std::string told;
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
      auto* window = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
      GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window));
      if (gtk_widget_get_visible(GTK_WIDGET(window)) && focus && !GTK_IS_DRAWING_AREA(focus))
        told += ", and the window's keyboard was on a " + std::string(G_OBJECT_TYPE_NAME(focus)) + ", not the drawn screen";
      g_object_unref(window);
    }
    for (const auto& alert : platform::ui::AlertView::visibleAlerts()) told += ", and an alert '" + alert->title() + "' was up";
    for (const auto& sheet : platform::ui::ActionSheet::visibleSheets()) told += ", and an action sheet '" + sheet->title() + "' was up";
    if (!platform::ui::Popover::visiblePopovers().empty()) told += ", and a popover was up";
    return told;
  }

  // Which of the keys typed over a text (Ctrl+A, then `words`) it still owes, by what it holds.
  static std::string owedKeys(const std::string& held, const std::string& words) {
    if (held.size() < words.size() && words.compare(0, held.size(), held) == 0)
      return "still owing '" + words.substr(held.size()) + "'";
    if (held == words) return "all of the typing by then";
    return "which is none of the typing in order";
  }

  int openComposer() { return showComposer() || editComposerText("Hello ") ? 1 : 0; }

  // The friends picker from the composer's button; its loading alert, if it shows, goes with Return, its
  // only button, once read (`alerted` tells whether it did).
  int openFriends(std::shared_ptr<AllContacts>* picker, bool* alerted) {
    if (!hands_.clickUntil([&] { return composerButton("contactsCompose.png", "contactsCompose2.png"); },
                           [&] { return (*picker = shownPicker<AllContacts>()) != nullptr; }))
      return fail("the contacts button opened no picker");
    auto& shown = **picker;
    bool up = false;
    hands_.onMain([&] { up = shown.loadingAlert() && shown.loadingAlert()->isVisible(); });
    if (up && !readAlert(*shown.loadingAlert())) up = false;
    if (up) {
      hands_.keys({"Return"});
      if (!hands_.waitFor([&] { return !shown.loadingAlert()->isVisible(); }, 30)) return fail("Return left the alert up");
    }
    if (alerted) *alerted = up;
    return 0;
  }

  int friends() {
    std::shared_ptr<AllContacts> picker;
    bool alerted = false;
    if (int failed = openFriends(&picker, &alerted)) return failed;
    child_.report(std::string("loading alert ") + (alerted ? "closed by Return" : "not shown"));
    std::string name;
    std::size_t all = 0;
    if (!hands_.waitFor([&] {
          if (picker->isFetching() || picker->letterArrays().empty()) return false;
          all = 0;
          for (const auto& [key, contacts] : picker->letterArrays()) all += contacts.size();
          name = picker->letterArrays().begin()->second.front()->username().text();
          return true;
        }, 60))
      return fail("the picker listed no friends");
    auto& bar = *picker->searchBar();
    if (!hands_.clickUntil([&] { return fieldOf(bar); }, [&] { return bar.isFirstResponder(); }))
      return fail("the picker's search field did not take the keyboard");
    // Typed with a slip, cut, pasted back and mended with Backspace; Tab and Return stay in the picker.
    hands_.type(name + "qq");
    hands_.keys({"ctrl+a", "ctrl+x"});
    hands_.waitFor([&] { return bar.text().empty(); }, 30);
    hands_.keys({"ctrl+v", "BackSpace", "BackSpace", "Tab", "Return"});
    hands_.waitFor([&] { return bar.text() == name && !picker->searchResult().empty(); }, 30);
    std::string line;
    hands_.onMain([&] {
      bool allMatch = true;
      for (const auto& contact : picker->searchResult())
        allMatch = allMatch && (contact->username().text().find(name) != std::string::npos ||
                                contact->name().text().find(name) != std::string::npos);
      std::size_t found = picker->searchResult().size();
      auto& text = *sheet_->TweetText();
      line = "friends field " + bar.text() + (found > 0 && found < all && allMatch ? " filters" : " does not filter") +
             " composer " + (text.isFirstResponder() ? "editing" : "not editing") + " text '" + text.text() + "'";
    });
    child_.report(line);
    auto results = picker->searchController()->searchResultsTableView();
    std::string picked;
    hands_.onMain([&] { picked = "@" + picker->searchResult().front()->username().text() + " "; });
    if (!hands_.clickUntil([&] { return rowOf(*results, 0); }, [&] { return sheet_->TweetText()->text().find(picked) != std::string::npos; }))
    {
      std::string where;
      hands_.onMain([&] {
        auto p = rowOf(*results, 0);
        auto f = sheet_->popoverController()->containerView()->frame();
        where = " row at " + std::to_string(p.x) + "," + std::to_string(p.y) + " in window " +
                std::to_string(results->window() != nullptr) + " hidden " + std::to_string(results->isHidden()) +
                " popover " + std::to_string(f.minX()) + "," + std::to_string(f.minY()) + " " + std::to_string(f.width()) +
                "x" + std::to_string(f.height()) + " visible " + std::to_string(sheet_->popoverController()->isPopoverVisible()) +
                " text '" + sheet_->TweetText()->text() + "' rows " + std::to_string(results->numberOfRowsInSection(0));
      });
      return fail("the friend clicked did not reach the composer" + where);
    }
    child_.report("friend picked " + std::string(composerText() == "Hello " + picked ? "lands in the text" : "'" + composerText() + "'"));
    // Esc ends the search as its Cancel does, then closes the popover as a tap outside it does; the sheet stays.
    hands_.keys({"Escape"});
    hands_.waitFor([&] { return !picker->searchController()->isActive(); }, 30);
    hands_.keys({"Escape"});
    bool closed = hands_.waitFor([&] { return !sheet_->popoverController()->isPopoverVisible(); }, 30);
    bool sheetUp = false;
    hands_.onMain([&] { sheetUp = sheet_->view()->window() != nullptr; });
    child_.report(std::string("escape ") + (closed ? "closed the picker" : "left the picker up") +
                  (sheetUp ? ", the composer stays" : ", the composer went"));
    return 0;
  }

  int hashtags() {
    std::shared_ptr<AttachRecentSearchViewController> picker;
    if (!hands_.clickUntil([&] { return composerButton("hashesCompose.png", "hashesCompose2.png"); },
                           [&] { return (picker = shownPicker<AttachRecentSearchViewController>()) != nullptr; }))
      return fail("the hashtag button opened no picker");
    auto& bar = *picker->searchBar();
    if (!hands_.clickUntil([&] { return fieldOf(bar); }, [&] { return bar.isFirstResponder(); }))
      return fail("the hashtag picker's search field did not take the keyboard");
    auto results = picker->searchController()->searchResultsTableView();
    hands_.type("pex");
    hands_.keys({"BackSpace"});
    // The typed row, then the one stored search that holds the text.
    if (!hands_.waitFor([&] { return bar.text() == "pe" && results->window() && results->numberOfRowsInSection(0) == 2; }, 30))
      return fail("the hashtag list did not filter: field '" + bar.text() + "'");
    child_.report("hashtag field " + bar.text() + " rows " + std::to_string(results->numberOfRowsInSection(0)));
    if (!hands_.clickUntil([&] { return rowOf(*results, 1); }, [&] { return sheet_->TweetText()->text().find("#pear ") != std::string::npos; }))
      return fail("the stored search clicked did not reach the composer");
    child_.report("composer text " + composerText());
    return 0;
  }

  std::shared_ptr<ComposeView> sheet_;
};

[[maybe_unused]] const bool keyboardPickerScenariosRegistered = WindowScript::add<PickersByHand>("pickers-by-hand");
[[maybe_unused]] const bool keyboardPresentedRegistered =
    WindowScript::add<PickersByHand>("presented-keys-by-hand", &PickersByHand::presentedKeys);
[[maybe_unused]] const bool keyboardAfterClosingRegistered =
    WindowScript::add<PickersByHand>("typing-after-closing-by-hand", &PickersByHand::typingAfterClosing);

}  // namespace
}  // namespace veltrin::endtoend
