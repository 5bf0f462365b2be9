// The composer's children: a tweet with a photo posted from the home screen, a draft saved with its photo
// and read back after a relaunch, a picked file that is no image, and draft saves watched statement by
// statement so the parent can kill the program in the middle of one.
#include <sqlite3.h>
#include <strings.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "Classes/compose/ComposeAppServices.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/compose/DraftsViewController.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/SQLResultSet.h"
#include "Classes/timeline/TimeLineView.h"
#include "ComposePictures.h"
#include "ScenarioChild.h"
#include "platform/display/DesktopPickers.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/TextView.h"
#include "support/BoundedWait.h"

namespace veltrin::endtoend {
namespace {

using platform::display::DesktopPickers;
using platform::ui::AlertView;
using platform::ui::ControllerTestDriver;
using platform::ui::IndexPath;
using platform::ui::TestDriver;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

ComposeAppServices& composeShell() { return *ComposeAppServices::getDelegate(); }

// The home toolbar's new tweet; the composer it presents, or null.
std::shared_ptr<ComposeView> openComposer(ScenarioChild& child) {
  TimeLineView& home = child.home();
  TestDriver::tap(*home.newTweetButton);
  auto composer = std::dynamic_pointer_cast<ComposeView>(home.modalViewController());
  if (!composer) {
    child.report("failed: no composer");
    return nullptr;
  }
  composer->view();
  return composer;
}

// The photo button, the image picker's file chooser answering with `path` as a person choosing it would:
// true once the picker has answered (an image attached, or the pick cancelled when the file is no image).
bool pickPhoto(ScenarioChild& child, ComposeView& composer, const std::string& path) {
  DesktopPickers::install();
  bool answered = false;
  DesktopPickers::setChooser([&answered, path](DesktopPickers::Kind, std::function<void(std::optional<std::string>)> done) {
    done(path);
    answered = true;
  });
  composer.showImageOptions();
  bool ok = child.runUntil([&] { return answered; }, 60);
  DesktopPickers::setChooser({});
  ControllerTestDriver::dismissPopoverByTappingOutside();
  return ok;
}

void reportComposer(ScenarioChild& child, ComposeView& composer, const std::string& what) {
  child.report(what + " attached " + std::to_string(composeShell().attachedImages().size()) + " left " +
               std::to_string(composer.cLeft()) + " text " + composer.TweetText()->text());
}

bool composerClosed(ScenarioChild& child) { return child.home().modalViewController() == nullptr; }

// The composer's close button and, on its sheet, `choice`.
bool closeWith(ScenarioChild& child, ComposeView& composer, const std::string& choice) {
  TestDriver::tap(*composer.closeButton());
  auto sheet = ControllerTestDriver::visibleSheet();
  if (!sheet) {
    child.report("failed: no close sheet");
    return false;
  }
  std::string titles;
  for (const auto& title : sheet->buttonTitles()) titles += (titles.empty() ? "" : "|") + title;
  child.report("sheet " + titles);
  ControllerTestDriver::answerSheet(choice);
  return child.runUntil([&] { return composerClosed(child); }, 30);
}

// The drafts popover from the home toolbar: its title and one line per row as the cells show it
// ("header|count|text", the count empty when the icon is hidden).
std::shared_ptr<DraftsViewController> openDrafts(ScenarioChild& child) {
  TestDriver::tap(*child.home().draftsButton);
  auto popover = ControllerTestDriver::visiblePopover();
  auto navigation = popover ? std::dynamic_pointer_cast<platform::ui::NavigationController>(popover->contentViewController())
                            : nullptr;
  auto list = navigation ? std::dynamic_pointer_cast<DraftsViewController>(navigation->topViewController()) : nullptr;
  if (!list) {
    child.report("failed: no drafts list");
    return nullptr;
  }
  list->view();
  auto& table = *list->tableView();
  table.reloadData();
  child.report("drafts title " + list->title() + " rows " + std::to_string(list->numberOfRows(table, 0)));
  for (int row = 0; row < list->numberOfRows(table, 0); ++row) {
    auto cell = list->cellForRow(table, IndexPath::forRow(row, 0));
    auto label = [&](int tag) {
      auto view = std::dynamic_pointer_cast<platform::ui::Label>(cell->contentView()->viewWithTag(tag));
      return view && !view->isHidden() ? view->text() : std::string();
    };
    child.report("draft " + label(1) + "|" + label(4) + "|" + label(2));
  }
  return list;
}

// Types the parent's text, picks its photo, sends, and reports what the composer and then the home list
// show until the posted status is at the top.
int postPhoto(ScenarioChild& child) {
  if (!child.awaitHomeIdle()) return child.report("failed: the launch refresh did not end"), 1;
  const std::string text = environment("VELTRIN_E2E_TEXT");
  auto composer = openComposer(child);
  if (!composer) return 1;
  TestDriver::type(*composer->TweetText(), text);
  if (!pickPhoto(child, *composer, environment("VELTRIN_E2E_PICTURE"))) return child.report("failed: no pick"), 1;
  reportComposer(child, *composer, "picked");
  child.report(std::string("same picture ") +
               (samePixels(composeShell().attachedImages().at(0), attachedFormOf(environment("VELTRIN_E2E_PICTURE"))) ? "1" : "0"));

  TestDriver::tap(*composer->sendButton());
  child.report("notice " + child.noticeText());
  child.report(std::string("send enabled ") + (composer->sendButton()->isEnabled() ? "1" : "0"));
  bool closed = child.runUntil([&] { return composerClosed(child); }, 120);
  if (!closed) {
    reportComposer(child, *composer, "failed: still open");
    child.report("notice " + child.noticeText());
    return 1;
  }
  child.report("closed attached " + std::to_string(composeShell().attachedImages().size()));
  composer.reset();
  // The home composer tells no screen of its post: the next refresh (here asked for at once, as a pull
  // would) brings the new status in at the top.
  TimeLineView& home = child.home();
  if (!home.twitterClient) home.getTimeline();
  bool arrived = child.runUntil(
      [&] {
        const auto& list = child.delegate().statuses();
        return !home.twitterClient && !list.empty() && list.front()->tweetText().text().rfind(text, 0) == 0;
      },
      120);
  const auto& list = child.delegate().statuses();
  child.report(std::string(arrived ? "" : "failed: ") + "top " + (list.empty() ? std::string("none") : std::to_string(list.front()->ID()) + " " + list.front()->tweetText().text()));
  bool idle = child.runUntil([] { return platform::net::NetworkActivity::count() == 0; }, 120);
  child.report("activity " + std::to_string(platform::net::NetworkActivity::count()) + (idle ? "" : " (busy)"));
  return 0;
}

// Types, picks, closes and saves the draft; then the drafts list.
int saveDraft(ScenarioChild& child) {
  if (!child.awaitHomeIdle()) return child.report("failed: the launch refresh did not end"), 1;
  auto composer = openComposer(child);
  if (!composer) return 1;
  TestDriver::type(*composer->TweetText(), environment("VELTRIN_E2E_TEXT"));
  if (!pickPhoto(child, *composer, environment("VELTRIN_E2E_PICTURE"))) return child.report("failed: no pick"), 1;
  reportComposer(child, *composer, "picked");
  if (!closeWith(child, *composer, "Save as Draft")) return child.report("failed: the composer stays"), 1;
  child.report("closed attached " + std::to_string(composeShell().attachedImages().size()));
  return openDrafts(child) ? 0 : 1;
}

// After a relaunch: the drafts list, and the first draft opened in the composer with its picture.
int reopenDraft(ScenarioChild& child) {
  auto list = openDrafts(child);
  if (!list || list->drafts().empty()) return 1;
  TestDriver::selectRow(*list->tableView(), IndexPath::forRow(0, 0));
  auto composer = std::dynamic_pointer_cast<ComposeView>(child.home().modalViewController());
  if (!composer) return child.report("failed: the draft did not open"), 1;
  composer->view();
  reportComposer(child, *composer, "reopened");
  const auto& images = composeShell().attachedImages();
  child.report(std::string("same picture ") +
               (images.size() == 1 && samePixels(images[0], attachedFormOf(environment("VELTRIN_E2E_PICTURE"))) ? "1" : "0"));
  // Leaving it unsaved keeps the stored draft as it is.
  if (!closeWith(child, *composer, "Don't Save")) return 1;
  child.report("drafts kept " + std::to_string(child.delegate().dbHandler()->getDraftsForAccount(child.delegate().activeUsername().value_or("")).size()));
  return 0;
}

// Files that are no image picked one after another, then a good one: the composer keeps what was typed,
// attaches nothing for them and goes on.
int pickBrokenFiles(ScenarioChild& child) {
  if (!child.awaitHomeIdle()) return child.report("failed: the launch refresh did not end"), 1;
  auto composer = openComposer(child);
  if (!composer) return 1;
  TestDriver::type(*composer->TweetText(), environment("VELTRIN_E2E_TEXT"));
  const std::string broken = environment("VELTRIN_E2E_BROKEN");
  std::size_t at = 0;
  while (at < broken.size()) {
    std::size_t end = broken.find(';', at);
    if (end == std::string::npos) end = broken.size();
    if (!pickPhoto(child, *composer, broken.substr(at, end - at))) return child.report("failed: no answer"), 1;
    reportComposer(child, *composer, "broken");
    std::string said;
    for (const auto& alert : AlertView::visibleAlerts()) {
      said += (said.empty() ? "" : "|") + alert->message();
      alert->tapButton(alert->cancelButtonIndex());
    }
    child.report("alert " + said);
    at = end + 1;
  }
  if (!pickPhoto(child, *composer, environment("VELTRIN_E2E_PICTURE"))) return child.report("failed: no pick"), 1;
  reportComposer(child, *composer, "good");
  if (!closeWith(child, *composer, "Don't Save")) return 1;
  return 0;
}

// --- kill during a draft save

// The save's statements as they run: "save begins" when its transaction opens on the cache file, "save
// committed" once its transaction on the accounts file (the draft's row, the save's last commit) has
// finished. Every connection the program opens from now on is watched the same way.
struct SaveWatch {
  ScenarioChild* child = nullptr;
  bool armed = false;
};
SaveWatch& saveWatch() {
  static SaveWatch watch;
  return watch;
}

bool endsWith(const char* text, const char* tail) {
  if (!text) return false;
  const std::size_t length = std::strlen(text), tailLength = std::strlen(tail);
  return length >= tailLength && std::strcmp(text + length - tailLength, tail) == 0;
}

int watchStatement(unsigned kind, void*, void* statement, void*) {
  SaveWatch& watch = saveWatch();
  if (!watch.armed || !watch.child) return 0;
  auto* prepared = static_cast<sqlite3_stmt*>(statement);
  const char* sql = sqlite3_sql(prepared);
  if (!sql) return 0;
  const char* file = sqlite3_db_filename(sqlite3_db_handle(prepared), "main");
  if (kind == SQLITE_TRACE_STMT && strncasecmp(sql, "BEGIN", 5) == 0 && endsWith(file, ".sql")) watch.child->report("save begins");
  if (kind == SQLITE_TRACE_PROFILE && strncasecmp(sql, "COMMIT", 6) == 0 && endsWith(file, "accounts_drafts.db")) {
    if (sqlite3_get_autocommit(sqlite3_db_handle(prepared))) watch.child->report("save committed");
  }
  return 0;
}

int watchConnection(sqlite3* db, const char**, const sqlite3_api_routines*) {
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, watchStatement, nullptr);
  return SQLITE_OK;
}

// Attachment rows that no draft owns, as the program finds them once launched.
std::size_t orphanAttachments(ScenarioChild& child) {
  DBHandlerUpdate* handler = child.delegate().dbHandler();
  std::set<long long> drafts;
  for (const auto& draft : handler->getDraftsForAccount(child.delegate().activeUsername().value_or(""))) drafts.insert(draft->draftID());
  std::size_t orphans = 0;
  if (auto rows = handler->db()->executeQuery("SELECT dID FROM ImageAttachments UNION ALL SELECT dID FROM VideoAttachments")) {
    while (rows->next()) orphans += drafts.count(rows->longLongIntForColumnIndex(0)) == 0;
    rows->close();
  }
  return orphans;
}

// A launch that first says what the last one left (orphan attachments after the clean-up), then saves a
// draft with its photo while every statement is watched.
int watchedDraftSave(ScenarioChild& child) {
  DBHandlerUpdate* handler = child.delegate().dbHandler();
  if (!handler || !handler->db()) return child.report("failed: no cache file"), 1;
  child.report("orphans " + std::to_string(orphanAttachments(child)));
  // The launch refresh stores in the cache file too: it ends before the save is watched.
  if (!child.awaitHomeIdle()) return child.report("failed: the launch refresh did not end"), 1;
  auto composer = openComposer(child);
  if (!composer) return 1;
  TestDriver::type(*composer->TweetText(), environment("VELTRIN_E2E_TEXT"));
  if (!pickPhoto(child, *composer, environment("VELTRIN_E2E_PICTURE")) || composeShell().attachedImages().size() != 1)
    return child.report("failed: no pick"), 1;
  saveWatch().child = &child;
  sqlite3_trace_v2(handler->db()->sqliteHandle(), SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, watchStatement, nullptr);
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchConnection));
  saveWatch().armed = true;
  bool closed = closeWith(child, *composer, "Save as Draft");
  saveWatch().armed = false;
  sqlite3_reset_auto_extension();
  sqlite3_trace_v2(handler->db()->sqliteHandle(), 0, nullptr, nullptr);
  child.report(closed ? "saved" : "failed: the composer stays");
  return closed ? 0 : 1;
}

// Types, picks every picture the parent wrote (paths joined by ';'), chooses "Save as Draft" and quits at
// once, while the save is still on its way to the store. With VELTRIN_E2E_GO set, the choice waits until
// the parent has made that file (once it holds a lock the save will meet).
int quitDuringDraftSave(ScenarioChild& child) {
  if (!child.awaitHomeIdle()) return child.report("failed: the launch refresh did not end"), 1;
  auto composer = openComposer(child);
  if (!composer) return 1;
  TestDriver::type(*composer->TweetText(), environment("VELTRIN_E2E_TEXT"));
  const std::string pictures = environment("VELTRIN_E2E_PICTURES");
  for (std::size_t at = 0; at < pictures.size();) {
    std::size_t end = std::min(pictures.find(';', at), pictures.size());
    if (!pickPhoto(child, *composer, pictures.substr(at, end - at))) return child.report("failed: no pick"), 1;
    at = end + 1;
  }
  child.report("attached " + std::to_string(composeShell().attachedImages().size()));
  if (const std::string go = environment("VELTRIN_E2E_GO"); !go.empty()) {
    if (!testing::waitUntil([&] { return std::filesystem::exists(go); }, 60)) return child.report("failed: no go"), 1;
  }
  TestDriver::tap(*composer->closeButton());
  if (!ControllerTestDriver::visibleSheet()) return child.report("failed: no close sheet"), 1;
  ControllerTestDriver::answerSheet("Save as Draft");
  child.report(std::string("saving ") + (composerClosed(child) ? "closed" : "open"));
  return 0;
}

[[maybe_unused]] const bool composeScenariosRegistered = [] {
  ScenarioChild::add("quit-during-draft-save", quitDuringDraftSave);
  ScenarioChild::add("post-photo", postPhoto);
  ScenarioChild::add("save-draft", saveDraft);
  ScenarioChild::add("reopen-draft", reopenDraft);
  ScenarioChild::add("pick-broken-files", pickBrokenFiles);
  ScenarioChild::add("watched-draft-save", watchedDraftSave);
  return true;
}();

}  // namespace
}  // namespace veltrin::endtoend
