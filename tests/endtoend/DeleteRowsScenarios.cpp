// The child that deletes rows from the lists of a real window as a person does, with the mouse through the X
// server: a drag across a row with the button held shows the row's red Delete button, and a click on it
// deletes the row; in edit mode the row's minus shows the button. It deletes a conversation and a message,
// a saved search, two drafts (one by a drag, one in edit mode), an account, and an attachment (its list is in
// edit mode from the start). Each step reports what it deleted, whether the button showed red in the window,
// and whether the window, the row gone, shows what the program draws; the parent reads the deletions at the
// stand-in service and in the program's files.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "Classes/compose/ComposeAppServices.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/compose/AttachmentsViewController.h"
#include "Classes/compose/DraftsViewController.h"
#include "Classes/detail/ConversationViewController.h"
#include "Classes/detail/MessagesViewController.h"
#include "Classes/search/SavedSearchesView.h"
#include "Classes/search/SearchView.h"
#include "Classes/shell/AccountsViewController.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/UserAccount.h"
#include "Classes/timeline/TimeLineView.h"
#include "ScreenAgreement.h"
#include "TabBarByHand.h"
#include "WindowScript.h"
#include "platform/display/DesktopPickers.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace veltrin::endtoend {
namespace {

using platform::ui::IndexPath;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::TableView;

class DeleteRowsByHand : public WindowScript {
 public:
  DeleteRowsByHand(ScenarioChild& child, WindowDriver& hands)
      : WindowScript(child, hands, Failures::WithOutline), agreement_(hands) {}

  int run() {
    if (int failed = windowWithHomeRows()) return failed;
    return conversation() || message() || savedSearch() || drafts() || account() || attachment() ? 1 : 0;
  }

 private:
  // --- What a person does to a row, and what the window shows of it.

  // Where a row lies on the screen (its part that is on screen).
  static Rect rowOnScreen(TableView& table, int row) {
    Rect frame = WindowDriver::onScreen(table);
    Rect cell = table.convertRectToView(table.rectForRow(IndexPath::forRow(row, 0)), nullptr);
    if (const auto* window = table.window()) cell = cell.offsetBy(window->frame().minX(), window->frame().minY());
    double top = std::max(cell.minY(), frame.minY()), bottom = std::min(cell.maxY(), frame.maxY());
    if (bottom <= top) return Rect();
    return Rect(cell.minX(), top, cell.width(), bottom - top);
  }
  // The row's Delete button on the screen; empty while its cell is not on screen.
  static Rect buttonOnScreen(TableView& table, int row) {
    auto cell = table.cellForRow(IndexPath::forRow(row, 0));
    if (!cell) return Rect();
    Rect button = cell->convertRectToView(cell->deleteConfirmationButtonFrame(), nullptr);
    if (const auto* window = cell->window()) button = button.offsetBy(window->frame().minX(), window->frame().minY());
    return button;
  }
  // Whether the window shows red beside the left end of the Delete button's title.
  bool redInWindow(Point screen) {
    Point at;
    if (!hands_.windowPoint(screen, &at)) return false;
    for (auto colour : hands_.pixels(at, 2, 2)) {
      int r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, b = colour & 0xFF;
      if (r > 150 && g < 120 && b < 120) return true;
    }
    return false;
  }

  // Drags across the row with the button held; whether the row's button came and the window shows it red.
  bool swipe(TableView& table, int row, std::string* why) {
    Rect shown;
    hands_.onMain([&] { shown = rowOnScreen(table, row); });
    Point from, to;
    if (shown.isEmpty() || !hands_.windowPoint({shown.maxX() - 40, shown.midY()}, &from) ||
        !hands_.windowPoint({shown.minX() + 100, shown.midY()}, &to)) {
      *why = "row " + std::to_string(row) + " is not in the window";
      return false;
    }
    hands_.drag(from, to);
    return buttonShown(table, row, why);
  }
  // Clicks the row's minus (in edit mode); whether the row's button came and shows red.
  bool tapMinus(TableView& table, int row, std::string* why) {
    auto showing = [&] { return table.deleteConfirmationRow() == IndexPath::forRow(row, 0); };
    if (!hands_.clickUntil([&] {
          Rect shown = rowOnScreen(table, row);
          return shown.isEmpty() ? Point{-1, -1} : Point{shown.minX() + 20, shown.midY()};
        }, showing)) {
      *why = "the minus of row " + std::to_string(row) + " showed no Delete button";
      return false;
    }
    return buttonShown(table, row, why);
  }
  bool buttonShown(TableView& table, int row, std::string* why) {
    if (!hands_.waitFor([&] { return table.deleteConfirmationRow() == IndexPath::forRow(row, 0); }, 10)) {
      *why = "row " + std::to_string(row) + " showed no Delete button";
      return false;
    }
    Rect button;
    hands_.onMain([&] { button = buttonOnScreen(table, row); });
    if (!hands_.waitForWindow([&] { return redInWindow({button.minX() + 5, button.midY()}); }, 20)) {
      *why = "the window shows no red Delete button";
      return false;
    }
    return true;
  }
  // Clicks the Delete button until the row count falls below `before`.
  bool clickDelete(TableView& table, int row, int before, std::string* why) {
    auto gone = [&] { return table.numberOfRowsInSection(0) < before; };
    if (!hands_.clickUntil([&] {
          Rect button = buttonOnScreen(table, row);
          return button.isEmpty() || !table.deleteConfirmationRow() ? Point{-1, -1} : middle(button);
        }, gone)) {
      *why = "a click on the Delete button left the row";
      return false;
    }
    return true;
  }
  // After a deletion: no button shows red any more and the window agrees with what the program draws.
  std::string drawn(TableView& table) {
    bool showing = true;
    hands_.onMain([&] { showing = table.deleteConfirmationRow().has_value(); });
    if (showing) return "a Delete button still shows";
    std::string detail;
    double share = agreement_.awaitSame(&detail);
    return share >= ScreenAgreement::kSameScreen ? "drawn" : "the window differs: " + detail;
  }
  int rows(TableView& table) {
    int count = 0;
    hands_.onMain([&] { count = table.numberOfRowsInSection(0); });
    return count;
  }
  bool networkIdle() {
    return hands_.waitFor([] { return !platform::net::NetworkActivity::isActive(); }, 60);
  }

  // --- Screens.

  bool closePopovers() {
    hands_.keys({"Escape"});
    return hands_.waitFor([] { return platform::ui::Popover::visiblePopovers().empty(); }, 20);
  }

  // A conversation of the Messages tab, by a drag across its row.
  int conversation() {
    if (!selectTabByHand(child_, hands_, 2)) return fail("the messages tab was not selected");
    auto* messages = dynamic_cast<MessagesViewController*>(child_.delegate().tabScreen(2));
    if (!messages) return fail("no messages screen");
    TableView& table = *messages->tableView();
    if (!hands_.waitFor([&] { return !messages->isBusy() && table.numberOfRowsInSection(0) >= 3; }, 60))
      return fail("the messages list did not fill");
    int before = 0;
    std::string party, ids;
    hands_.onMain([&] {
      before = table.numberOfRowsInSection(0);
      party = messages->otherParty(0);
      for (const auto& entry : *messages->senders()[party])
        if (const auto* id = entry["id_str"].asString()) ids += (ids.empty() ? "" : ",") + *id;
    });
    std::string why;
    if (!swipe(table, 0, &why) || !clickDelete(table, 0, before, &why)) return fail("conversation: " + why);
    if (!networkIdle()) return fail("the conversation's deletions did not end");
    bool left = false;
    hands_.onMain([&] {
      for (int row = 0; row < table.numberOfRowsInSection(0); ++row) left = left || messages->otherParty(row) == party;
    });
    child_.report("conversation deleted " + party + " " + ids + " rows " + std::to_string(before) + ">" +
                  std::to_string(rows(table)) + (left ? " listed " : " unlisted ") + drawn(table));
    return 0;
  }

  // A message of the next conversation, by a drag across its row; then the conversation closes.
  int message() {
    auto* messages = dynamic_cast<MessagesViewController*>(child_.delegate().tabScreen(2));
    std::shared_ptr<ConversationViewController> open;
    auto opened = [&] { return (open = std::dynamic_pointer_cast<ConversationViewController>(topScreen())) != nullptr; };
    if (!hands_.clickUntil([&] { return middle(rowOnScreen(*messages->tableView(), 0)); }, opened))
      return fail("the first conversation did not open");
    TableView& table = *open->tableView();
    if (!hands_.waitFor([&] { return table.numberOfRowsInSection(0) >= 2; }, 30)) return fail("the conversation is empty");
    int before = 0;
    std::string id;
    hands_.onMain([&] {
      before = table.numberOfRowsInSection(0);
      if (const auto* text = open->messages()->at(0)["id_str"].asString()) id = *text;
    });
    std::string why;
    if (!swipe(table, 0, &why) || !clickDelete(table, 0, before, &why)) return fail("message: " + why);
    if (!networkIdle()) return fail("the message's deletion did not end");
    child_.report("message deleted " + id + " rows " + std::to_string(before) + ">" +
                  std::to_string(rows(table)) + " " + drawn(table));
    if (!hands_.clickUntil([] { return titled("Close"); }, [&] { return !opened(); }))
      return fail("the conversation's Close left it open");
    return 0;
  }

  // A saved search of the Search tab's picker, by a drag across its row.
  int savedSearch() {
    if (!selectTabByHand(child_, hands_, 3)) return fail("the search tab was not selected");
    auto* search = dynamic_cast<SearchView*>(child_.delegate().tabScreen(3));
    if (!search) return fail("no search screen");
    std::shared_ptr<SavedSearchesView> picker;
    auto shown = [&] {
      picker = inPopover<SavedSearchesView>();
      return picker && picker->isViewLoaded() && !picker->twitterClient && child_.delegate().savedSearches().size() >= 2;
    };
    if (!hands_.clickUntil([&] { return search->b1 ? middle(WindowDriver::onScreen(*search->b1)) : Point{-1, -1}; }, shown))
      return fail("the saved searches did not show");
    TableView& table = *picker->tableView;
    int before = 0;
    std::string query;
    hands_.onMain([&] {
      before = table.numberOfRowsInSection(0);
      query = child_.delegate().savedSearches().front();
    });
    std::string why;
    if (!swipe(table, 0, &why) || !clickDelete(table, 0, before, &why)) return fail("saved search: " + why);
    if (!networkIdle() || !hands_.waitFor([&] { return !picker->twitterClient; }, 30))
      return fail("the saved search's deletion did not end");
    std::size_t left = 0;
    hands_.onMain([&] { left = child_.delegate().savedSearches().size(); });
    child_.report("saved search deleted " + query + " left " + std::to_string(left) + " " + drawn(table));
    if (!closePopovers()) return fail("the saved searches stayed open");
    return 0;
  }

  // Two drafts of the Home tab's drafts list: one by a drag across it, one with Edit and its minus.
  int drafts() {
    if (!selectTabByHand(child_, hands_, 0)) return fail("the home tab was not selected");
    std::string account;
    hands_.onMain([&] {
      account = child_.delegate().activeUsername().value_or("");
      for (const char* text : {"A draft to drag away", "A draft for the minus"})
        child_.delegate().dbHandler()->storeDraftForAccount(0, text, std::nullopt, 0, {}, {}, account);
    });
    std::shared_ptr<DraftsViewController> list;
    auto shown = [&] { return (list = inPopover<DraftsViewController>()) && list->isViewLoaded(); };
    if (!hands_.clickUntil([&] { return barItem(home().draftsButton); }, shown))
      return fail("the drafts list did not show");
    TableView& table = *list->tableView();
    if (!hands_.waitFor([&] { return table.numberOfRowsInSection(0) == 2; }, 10)) return fail("the drafts list lacks its rows");
    std::string why;
    if (!swipe(table, 0, &why) || !clickDelete(table, 0, 2, &why)) return fail("draft by drag: " + why);
    child_.report("draft dragged away rows " + std::to_string(rows(table)) + " " + drawn(table));
    if (!hands_.clickUntil([] { return titled("Edit"); }, [&] { return table.isEditing(); }))
      return fail("the drafts list's Edit did not start editing");
    if (!tapMinus(table, 0, &why) || !clickDelete(table, 0, 1, &why)) return fail("draft by minus: " + why);
    std::size_t stored = 0;
    hands_.onMain([&] { stored = child_.delegate().dbHandler()->getDraftsForAccount(account).size(); });
    child_.report("draft minus rows " + std::to_string(rows(table)) + " stored " +
                  std::to_string(stored) + " " + drawn(table));
    if (!closePopovers()) return fail("the drafts list stayed open");
    return 0;
  }

  // The other account on the accounts screen, by a drag across its row; the active one stays.
  int account() {
    std::shared_ptr<AccountsViewController> screen;
    auto opened = [&] {
      return (screen = std::dynamic_pointer_cast<AccountsViewController>(home().modalViewController())) &&
             screen->isViewLoaded();
    };
    if (!hands_.clickUntil([&] { return barItem(home().accountsButton); }, opened))
      return fail("the accounts screen did not open");
    TableView& table = *screen->tableView();
    std::string active, other;
    int row = -1;
    hands_.onMain([&] {
      active = child_.delegate().activeUsername().value_or("");
      auto& accounts = child_.delegate().accountsInfo();
      for (std::size_t i = 0; i < accounts.size() && row < 0; ++i)
        if (accounts[i]->username().text() != active) row = int(i), other = accounts[i]->username().text();
    });
    if (row < 0) return fail("only the active account is stored");
    int before = 0;
    hands_.onMain([&] { before = table.numberOfRowsInSection(0); });
    std::string why;
    if (!swipe(table, row, &why) || !clickDelete(table, row, before, &why)) return fail("account: " + why);
    // Removing an account loads the first one left, which must be the active one.
    if (!hands_.waitFor([&] { return !screen->isSwitching(); }, 60)) return fail("the account switch did not end");
    std::string now;
    hands_.onMain([&] { now = child_.delegate().activeUsername().value_or(""); });
    child_.report("account removed " + other + " rows " + std::to_string(rows(table)) + " active " +
                  (now == active ? "kept" : now) + " " + drawn(table));
    if (!hands_.clickUntil([] { return titled("Done"); }, [&] { return !home().modalViewController(); }))
      return fail("the accounts screen's Done left it open");
    return 0;
  }

  // An attachment of the composer's list, which is in edit mode from the start: its minus, then Delete.
  int attachment() {
    std::shared_ptr<ComposeView> composer;
    auto opened = [&] {
      return (composer = std::dynamic_pointer_cast<ComposeView>(home().modalViewController())) &&
             composer->isViewLoaded();
    };
    if (!hands_.clickUntil([&] { return barItem(home().newTweetButton); }, opened))
      return fail("the new tweet button opened nothing");
    // Two photos come through the file chooser, answered as a person choosing the parent's picture.
    const char* picture = std::getenv("VELTRIN_E2E_PICTURE");
    if (!picture) return fail("no picture to attach");
    ComposeAppServices::ImageList* attachedList = nullptr;
    hands_.onMain([&] { attachedList = &ComposeAppServices::getDelegate()->attachedImages(); });
    auto& images = *attachedList;
    for (std::size_t count = 1; count <= 2; ++count) {
      hands_.onMain([&] {
        platform::display::DesktopPickers::install();
        platform::display::DesktopPickers::setChooser(
            [path = std::string(picture)](platform::display::DesktopPickers::Kind,
                                          std::function<void(std::optional<std::string>)> done) { done(path); });
        composer->showImageOptions();
      });
      if (!hands_.waitFor([&] { return images.size() == count; }, 60)) return fail("the photo was not attached");
      hands_.onMain([] {
        platform::display::DesktopPickers::setChooser({});
        platform::ui::ControllerTestDriver::dismissPopoverByTappingOutside();
      });
    }
    std::shared_ptr<AttachmentsViewController> list;
    auto shown = [&] { return (list = inPopover<AttachmentsViewController>()) && list->isViewLoaded(); };
    if (!hands_.clickUntil([&] { return middle(WindowDriver::onScreen(*composer->attachmentsButton())); }, shown))
      return fail("the attachments list did not show");
    TableView& table = *list->tableView();
    std::string why;
    if (!hands_.waitFor([&] { return table.isEditing() && table.numberOfRowsInSection(0) == 2; }, 10))
      return fail("the attachments list is not in edit mode with both photos");
    if (!tapMinus(table, 0, &why) || !clickDelete(table, 0, 2, &why)) return fail("attachment: " + why);
    std::string count;
    std::size_t attached = 0;
    hands_.onMain([&] {
      count = composer->numberOfAttachments()->text();
      attached = images.size();
    });
    child_.report("attachment deleted rows " + std::to_string(rows(table)) + " attached " + std::to_string(attached) +
                  " count " + count + " " + drawn(table));
    return 0;
  }

  ScreenAgreement agreement_;
};

[[maybe_unused]] const bool deleteRowsScenariosRegistered = WindowScript::add<DeleteRowsByHand>("delete-rows-by-hand");

}  // namespace
}  // namespace veltrin::endtoend
