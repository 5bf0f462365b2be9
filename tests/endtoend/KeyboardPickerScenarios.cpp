// The child that types into the composer's pickers by hand: the composer opened from Home, its text clicked
// and typed into, then the friends picker opened over it (its loading alert answered with Return), its search
// field clicked, a friend's name typed, cut, pasted back and edited with Backspace, Tab and Return pressed,
// and a found friend clicked; then the hashtag picker likewise with a part of a stored search. It reports what
// each search field holds, what the lists show and what lands in the composer's text.
#include "Classes/compose/AllContacts.h"
#include "Classes/compose/AttachRecentSearchViewController.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/timeline/TimeLineView.h"
#include "Classes/store/UserAccount.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/foundation/UserDefaults.h"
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
  using WindowScript::WindowScript;

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    hands_.onMain([] {
      auto& defaults = platform::foundation::UserDefaults::standardUserDefaults();
      defaults.setObject(platform::foundation::Array{"Apple", "#ipad", "pear"}, "recentsearches");
    });
    return openComposer() || friends() || hashtags() ? 1 : 0;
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

  int openComposer() {
    auto opened = [&] {
      sheet_ = std::dynamic_pointer_cast<ComposeView>(home().modalViewController());
      return sheet_ && sheet_->isViewLoaded() && sheet_->view()->window();
    };
    if (!hands_.clickUntil([&] { return barItem(home().newTweetButton); }, opened))
      return fail("the new tweet button opened nothing");
    auto& text = *sheet_->TweetText();
    if (!hands_.clickUntil([&] { return middle(WindowDriver::onScreen(text)); }, [&] { return text.isFirstResponder(); }))
      return fail("the composer's text did not take the keyboard");
    hands_.type("Hello ");
    if (!hands_.waitFor([&] { return text.text() == "Hello "; }, 30)) return fail("the composer took no typing");
    return 0;
  }

  int friends() {
    std::shared_ptr<AllContacts> picker;
    if (!hands_.clickUntil([&] { return composerButton("contactsCompose.png", "contactsCompose2.png"); },
                           [&] { return (picker = shownPicker<AllContacts>()) != nullptr; }))
      return fail("the contacts button opened no picker");
    // The picker's loading alert goes with Return, its only button.
    bool alerted = false;
    hands_.onMain([&] { alerted = picker->loadingAlert() && picker->loadingAlert()->isVisible(); });
    if (alerted) {
      hands_.keys({"Return"});
      if (!hands_.waitFor([&] { return !picker->loadingAlert()->isVisible(); }, 30)) return fail("Return left the alert up");
    }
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

}  // namespace
}  // namespace veltrin::endtoend
