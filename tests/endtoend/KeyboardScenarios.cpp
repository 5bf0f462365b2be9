// The child that types into a real window as a quick person does, at xdotool's fastest: Home's filter bar
// clicked and typed into at once, then left with Esc; the account form's name typed and its password field
// clicked and typed into at once; the Search tab's field clicked and typed into at once; the composer's text
// clicked and typed into at once, then Tab pressed again and again under the sheet's dimming and more typed,
// with Ctrl+A. Another run types Arabic on an Arabic layout into the filter bar, a form's field and the
// composer, and Latin letters after it, put on keys of their own; another answers alerts with Return, Esc
// and Space once it has read them; another holds keys back behind a busy page, or holds one down, as an
// alert comes up. It reports what each field holds and what the screen under the sheet
// shows of the keys (its filter bar's text, the pane page's selection, where the keyboard went).
#include <gtk/gtk.h>

#include <atomic>
#include <functional>

#include "Classes/compose/ComposeView.h"
#include "Classes/search/SearchView.h"
#include "Classes/shell/InitialAccountSetupVC.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/timeline/TimeLineView.h"
#include "KeyboardMap.h"
#include "TabBarByHand.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/display/InputOrder.h"
#include "platform/display/WebModule.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::Point;
using platform::ui::Rect;

// Which button of an alert was pressed.
struct Clicks : platform::ui::AlertViewDelegate {
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override {
    clicked = alert.buttonTitleAtIndex(index);
  }
  std::string clicked;
};

class KeysByHand : public WindowScript {
 public:
  using WindowScript::WindowScript;

  int run() {
    if (!hands_.findWindow() || !hands_.focusWindow()) return fail("the window did not show or take the keyboard");
    child_.report("window");
    if (!hands_.waitFor([&] { return home().isViewLoaded() && !home().twitterClient &&
                                     home().tableView->numberOfRowsInSection(0) > 0; }, 120))
      return fail("the home list stayed empty");
    return filterBar() || accountForm() || searchField() || composer() ? 1 : 0;
  }

  // Two-button alerts over Home answered by key once read: Return presses the last button and Esc the cancel
  // button; Space presses none (nothing moves the focus among an alert's buttons), so the Esc after it cancels.
  int alertKeys() {
    if (int failed = windowWithHomeRows()) return failed;
    for (std::vector<std::string> keys : {std::vector<std::string>{"Return"}, {"Escape"}, {"space", "Escape"}}) {
      auto clicks = std::make_shared<Clicks>();
      auto alert = showAlert("Translation", "Hola", "Translate", clicks);
      if (!readAlert(*alert)) return fail("the alert did not show");
      hands_.keys(keys);
      const bool closed = hands_.waitFor([&] { return !alert->isVisible(); }, 30);
      hands_.onMain([&] {
        child_.report("alert " + keys.front() + " " + (closed ? "pressed " + clicks->clicked : "left it up"));
        if (alert->isVisible()) alert->dismissWithClickedButtonIndex(0, false);
      });
    }
    return 0;
  }

  // Arabic and then Latin letters typed at full speed on an Arabic keyboard layout, into Home's filter bar, the
  // account form's name field and the composer's text, each clicked just before. The Latin letters the layout
  // lacks are put on spare keys first, as a second layout would hold them.
  int rightToLeft() {
    if (int failed = windowWithHomeRows()) return failed;
    runTool("setxkbmap", {"ara"});
    if (runTool("setxkbmap", {"-query"}).find("ara") == std::string::npos)
      return fail("the X server took no Arabic layout (is setxkbmap installed?)");
    const std::string words = "مرحبا بكم في الشبكة hello";
    std::string why;
    if (!putLettersOnKeys(hands_, words, &why)) return fail(why);
    auto typeInto = [&](Point at) { hands_.typeClickType("", at, words); };
    auto& bar = *home().theSearchBar;
    Point field;
    if (!filterField(&field)) return fail("the filter bar is not in the window");
    typeInto(field);
    hands_.waitFor([&] { return bar.text().size() >= words.size(); }, 30);
    hands_.onMain([&] { child_.report("rtl filter " + bar.text()); });
    hands_.keys({"Escape"});
    hands_.waitFor([&] { return !home().searchOn; }, 30);

    auto form = showAccountForm();
    if (!form) return fail("the account form did not show");
    auto& name = *form->usernameValue();
    Point nameAt;
    if (!middleOf(name, &nameAt)) return fail("the name field is not in the window");
    typeInto(nameAt);
    hands_.waitFor([&] { return name.text().size() >= words.size(); }, 30);
    hands_.onMain([&] {
      child_.report("rtl field " + name.text());
      form->dismissModalViewControllerAnimated(false);
    });

    auto sheet = openComposer();
    if (!sheet) return fail("the new tweet button opened nothing");
    auto& text = *sheet->TweetText();
    Point at;
    if (!middleOf(text, &at)) return fail("the composer is not in the window");
    typeInto(at);
    hands_.waitFor([&] { return text.text().size() >= words.size(); }, 30);
    hands_.onMain([&] { child_.report("rtl composer " + text.text()); });
    return 0;
  }

  // Keys the window held back or a key held down, each pressed before an alert came up, then the alert: none
  // of them answers it, however long after its showing they reach it. Held behind a Tab into Home's pane
  // page while the page is too busy to answer, behind a click made while that page still owed a key it was
  // too busy to take, and Esc held down in the page as the alert takes the keyboard from it. Then a Tab into
  // the busy page whose answer comes only after the window gave the move up: the keyboard stays where it was.
  int heldKeys() {
    if (int failed = windowWithHomeRows()) return failed;
    if (int failed = paneShows()) return failed;
    Point field;
    if (!filterField(&field)) return fail("the filter bar is not in the window");
    // The keyboard into the page: Tab from the filter bar (a click might land on a link).
    auto intoPage = [&] {
      hands_.awaitOwnClick(field);
      hands_.typeClickType("", field, "");
      hands_.keys({"Tab"});
      return hands_.waitFor([&] { return keyboardInPane(); }, 30);
    };

    struct Row {
      std::string held;
      std::function<bool()> press;  // presses the key; false when the window held nothing back
      std::vector<std::string> after;   // what ends a key held down, once the alert has been read
    };
    const std::vector<Row> rows{
        {"behind a Tab into a busy page",
         [&] {
           hands_.typeClickType("", field, "");
           busy(8);
           hands_.keys({"Tab", "Return"});
           return hands_.waitFor([&] { return hands_.inputHeld(); }, 10);
         }, {}},
        {"behind a click on a page owing a key",
         [&] {
           if (!intoPage()) return false;
           busy(8);
           hands_.type("x");
           hands_.awaitOwnClick(field);
           hands_.clickThenKeys(field, {"Return"});
           return hands_.waitFor([&] { return hands_.inputHeld(); }, 10);
         }, {}},
        {"held down as the keyboard leaves the page",
         [&] {
           if (!intoPage()) return false;
           xdotool({"keydown", "Escape"});
           return true;
         }, {"keyup", "Escape"}},
    };
    for (const Row& row : rows) {
      if (!row.press()) return fail("nothing was held " + row.held);
      auto clicks = std::make_shared<Clicks>();
      auto alert = showAlert("Held keys", "Answer by key", "Yes", clicks);
      if (!readAlert(*alert)) return fail("the alert did not show");
      // The key reaches the alert only now, well after it was seen.
      bool late = false;
      hands_.onMain([&] { late = row.after.empty() ? hands_.inputHeld() : !keyboardInPane(); });
      if (!row.after.empty()) xdotool(row.after);
      hands_.waitFor([&] { return !hands_.inputHeld(); }, 30);
      std::string answer;
      hands_.onMain([&] {
        answer = alert->isVisible() ? "left it up" : "pressed " + clicks->clicked;
        if (alert->isVisible()) alert->dismissWithClickedButtonIndex(0, false);
      });
      child_.report("key " + row.held + (late ? " " : " (reached the alert too soon) ") + answer);
      idle();
    }

    // The page answers the Tab only after the window has given the move up.
    hands_.awaitOwnClick(field);
    hands_.typeClickType("", field, "");
    busy(platform::display::InputOrder::kLongestMove + 3);
    hands_.keys({"Tab"});
    idle();
    bool inPage = false;
    hands_.onMain([&] { inPage = keyboardInPane(); });
    child_.report(std::string("late answer to a Tab leaves the keyboard ") + (inPage ? "in the page" : "where it was"));
    return 0;
  }

 private:
  // An alert with Cancel and `button` over Home.
  std::shared_ptr<platform::ui::AlertView> showAlert(const std::string& title, const std::string& message,
                                                     const std::string& button, const std::shared_ptr<Clicks>& clicks) {
    std::shared_ptr<platform::ui::AlertView> alert;
    hands_.onMain([&] {
      alert = std::make_shared<platform::ui::AlertView>(title, message, clicks, "Cancel", std::vector<std::string>{button});
      alert->show();
    });
    return alert;
  }

  // Home's pane shows the first row's status.
  int paneShows() {
    auto shows = [&] {
      auto& page = *home().tweetContent;
      return home().activeStatus && !page.isLoading() &&
             !page.stringByEvaluatingJavaScriptFromString("document.body ? document.body.innerText : ''").empty();
    };
    auto& table = *home().tableView;
    if (!hands_.clickUntil([&] {
          return middle(table.convertRectToView(table.rectForRow(platform::ui::IndexPath::forRow(0, 0)), nullptr));
        }, shows))
      return fail("the pane's page shows nothing");
    return 0;
  }

  // Whether the keyboard is in the pane's page (main thread).
  bool keyboardInPane() {
    GtkWidget* widget = platform::display::WebModule::widgetOf(home().tweetContent->engine());
    GtkRoot* root = widget ? gtk_widget_get_root(widget) : nullptr;
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    return widget && focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
  }

  // Keeps the pane's page busy for `seconds`, taking neither keys nor scripts meanwhile.
  void busy(double seconds) {
    hands_.onMain([&] {
      home().tweetContent->evaluateJavaScriptLater(
          "(function () { var end = Date.now() + " + std::to_string(int(seconds * 1000)) +
              "; while (Date.now() < end) {} return 'rested'; })()",
          [](const std::string&) {});
    });
  }

  // Waits until the pane's page has answered everything asked of it so far and the window holds nothing back.
  void idle() {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    hands_.onMain([&] {
      home().tweetContent->evaluateJavaScriptLater("'idle'", [answered](const std::string&) { *answered = true; });
    });
    hands_.waitFor([&] { return *answered && !hands_.inputHeld(); }, 60);
  }

  // Where the filter bar's field lies in the X window (its start: the field narrows once Cancel shows).
  bool filterField(Point* inWindow) {
    Point at;
    hands_.onMain([&] {
      auto& bar = *home().theSearchBar;
      Rect field = bar.convertRectToView(platform::display::ChromeLayout::searchBar(bar).field, nullptr);
      at = {field.minX() + 30, field.midY()};
    });
    return hands_.windowPoint(at, inWindow);
  }

  int filterBar() {
    const std::string words = "quickfilter";
    Point field;
    if (!filterField(&field)) return fail("the filter bar is not in the window");
    hands_.typeClickType("", field, ""); xdotool({"type", "--delay", "70", "--", words});
    auto& bar = *home().theSearchBar;
    hands_.waitFor([&] { return bar.text().size() >= words.size(); }, 30);
    hands_.onMain([&] {
      child_.report("filter text " + bar.text() + " on " + std::to_string(home().searchOn) + " cancel " +
                    std::to_string(bar.showsCancelButton()));
    });
    // Esc as the bar's Cancel.
    hands_.keys({"Escape"});
    hands_.waitFor([&] { return !home().searchOn; }, 30);
    hands_.onMain([&] {
      child_.report("escape text '" + bar.text() + "' on " + std::to_string(home().searchOn) + " cancel " +
                    std::to_string(bar.showsCancelButton()) + " editing " + std::to_string(bar.isFirstResponder()));
    });
    return 0;
  }

  // Where a view's middle shows in the X window.
  bool middleOf(const platform::ui::View& view, Point* inWindow) {
    Point screen;
    hands_.onMain([&] { screen = middle(WindowDriver::onScreen(view)); });
    return hands_.windowPoint(screen, inWindow);
  }

  // The account form over Home (no screen of the program opens it yet); null when it does not show.
  std::shared_ptr<InitialAccountSetupVC> showAccountForm() {
    auto form = std::make_shared<InitialAccountSetupVC>();
    hands_.onMain([&] {
      form->setModalPresentationStyle(platform::ui::ViewController::FormSheet);
      home().presentModalViewController(form, false);
    });
    if (!hands_.waitFor([&] { return form->isViewLoaded() && form->view()->window() && form->usernameValue(); }, 30))
      return nullptr;
    return form;
  }

  // The account form: the name typed at full speed, the
  // password field clicked at once and the password typed as fast.
  int accountForm() {
    auto form = showAccountForm();
    if (!form) return fail("the account form did not show");
    auto& name = *form->usernameValue();
    auto& password = *form->passwordValue();
    if (!hands_.clickUntil([&] { return middle(WindowDriver::onScreen(name)); }, [&] { return name.isFirstResponder(); }))
      return fail("the name field did not take the keyboard");
    Point passwordAt;
    if (!middleOf(password, &passwordAt)) return fail("the password field is not in the window");
    const std::string typedName = "veltrin_quick", typedPassword = "s3cret-words";
    hands_.typeClickType(typedName, passwordAt, typedPassword);
    hands_.waitFor([&] { return name.text().size() + password.text().size() >= typedName.size() + typedPassword.size(); },
                   30);
    hands_.onMain([&] {
      child_.report("account form " + name.text() + "|" + password.text());
      form->dismissModalViewControllerAnimated(false);
    });
    return 0;
  }

  // The Search tab's field, picked by hand, clicked and typed into at once; then back to Home.
  int searchField() {
    int tab = -1;
    hands_.onMain([&] {
      for (int i = 0; i < 6; ++i)
        if (dynamic_cast<SearchView*>(child_.delegate().tabScreen(i))) tab = i;
    });
    if (tab < 0) return fail("no search tab");
    if (!selectTabByHand(child_, hands_, tab)) return fail("the search tab did not open");
    auto& search = dynamic_cast<SearchView&>(*child_.delegate().tabScreen(tab));
    if (!hands_.waitFor([&] { return search.isViewLoaded() && search.searchBar && search.searchBar->window(); }, 30))
      return fail("the search tab shows no field");
    auto& bar = *search.searchBar;
    Point field;
    Point screen;
    hands_.onMain([&] {
      Rect part = bar.convertRectToView(platform::display::ChromeLayout::searchBar(bar).field, nullptr);
      screen = {part.minX() + 30, part.midY()};
    });
    if (!hands_.windowPoint(screen, &field)) return fail("the search field is not in the window");
    const std::string words = "quick search";
    hands_.typeClickType("", field, ""); xdotool({"type", "--delay", "70", "--", words});
    hands_.waitFor([&] { return bar.text().size() >= words.size(); }, 30);
    hands_.onMain([&] { child_.report("search text " + bar.text()); });
    hands_.keys({"Escape", "Escape"});
    if (!selectTabByHand(child_, hands_, 0)) return fail("the home tab did not open again");
    return 0;
  }

  // What the screen under the composer shows of the keys.
  std::string under() {
    std::string line;
    hands_.onMain([&] {
      auto& page = *home().tweetContent;
      std::string selected = page.stringByEvaluatingJavaScriptFromString("String(window.getSelection())");
      const bool inPage = keyboardInPane();
      line = "filter '" + home().theSearchBar->text() + "' selection '" + selected + "' keyboard " +
             (inPage ? "in the page" : "not in the page");
    });
    return line;
  }

  int composer() {
    // The pane's page holds text a stray Ctrl+A would select: the first row shown in it.
    if (int failed = paneShows()) return failed;
    auto sheet = openComposer();
    if (!sheet) return fail("the new tweet button opened nothing");
    auto& text = *sheet->TweetText();
    Point at;
    if (!middleOf(text, &at)) return fail("the composer is not in the window");
    const std::string words = "typed at full speed";
    hands_.typeClickType("", at, ""); xdotool({"type", "--delay", "70", "--", words});
    hands_.waitFor([&] { return text.text().size() >= words.size(); }, 30);
    hands_.onMain([&] { child_.report("composer text " + text.text()); });

    // Tab after Tab stays in the sheet; what is typed then lands there, and Ctrl+A selects there.
    hands_.keys({"Tab", "Tab", "Tab", "shift+Tab", "Tab", "Tab"});
    hands_.type(" and more");
    hands_.keys({"ctrl+a"});
    const std::string all = words + " and more";
    hands_.waitFor([&] { return text.text() == all && text.selectedRange().length > 0; }, 30);
    hands_.onMain([&] {
      child_.report("tabbed text " + text.text() + " selected " + std::to_string(text.selectedRange().length) +
                    " responder " + (text.isFirstResponder() ? "in the sheet" : "elsewhere"));
    });
    child_.report("under " + under());
    return 0;
  }
};

[[maybe_unused]] const bool keyboardScenariosRegistered = WindowScript::add<KeysByHand>("keys-by-hand");
[[maybe_unused]] const bool keyboardAlertsRegistered =
    WindowScript::add<KeysByHand>("alert-keys-by-hand", &KeysByHand::alertKeys);
[[maybe_unused]] const bool keyboardHeldKeysRegistered =
    WindowScript::add<KeysByHand>("held-keys-by-hand", &KeysByHand::heldKeys);
[[maybe_unused]] const bool keyboardRightToLeftRegistered =
    WindowScript::add<KeysByHand>("rtl-keys-by-hand", &KeysByHand::rightToLeft);

}  // namespace
}  // namespace veltrin::endtoend
