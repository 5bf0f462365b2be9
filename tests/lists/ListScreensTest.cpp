/*
 * Drives the list screens (a user's lists, memberships, overview, details, editor, new-list form,
 * list timeline) against scripted service answers and a clock the tests move by hand. A test
 * queues an answer for a URL fragment, opens a screen or picks a row, lets the request finish, and
 * then reads the rows, the sent parameters, the notices and the shared list caches. Answers are
 * queued before the step that sends the request, because loading a view can already send one. The
 * fixture keeps the navigation stack and the window, while `shell` and `listsShell` record what
 * the screens ask of the application.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Classes/api/KWJSON.h"
#include "Classes/lists/CreateListViewController.h"
#include "Classes/lists/EditCreateListViewController.h"
#include "Classes/lists/ListFormScreen.h"
#include "Classes/lists/HomeListsViewController.h"
#include "Classes/lists/ListDetailsViewController.h"
#include "Classes/lists/ListMembershipsViewController.h"
#include "Classes/lists/ListStatusesViewController.h"
#include "Classes/lists/UserListsViewController.h"
#include "Classes/profiles/ProfileLarge.h"
#include "ListsTestSupport.h"
#include "platform/display/ViewRenderer.h"
#include "support/GoldenImage.h"
#include "support/InkMask.h"
#include "support/controls/ScreenWindow.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Label.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Toolbar.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {
namespace {

using Names = std::vector<std::string>;
using platform::ui::IndexPath;

// The parse result is unwrapped with value(), so the text handed in has to be well-formed JSON.
// Each call makes a new object, which matters where a test compares lists by pointer.
std::shared_ptr<ListItem> listFrom(const std::string& json) {
  return std::make_shared<ListItem>(KWJSON().objectWithString(json).value());
}

// Common ground for the list screen tests: an active account "alice", a navigation stack that
// show() replaces, and an optional window for tests that need drawing or action sheets.
class ListScreensTest : public ListScreenTest {
 protected:
  void SetUp() override {
    // The base goes first, since the lines after it write to the shell it prepares.
    ListScreenTest::SetUp();
    // The pasteboard is reached through static calls and outlives a single test, so text copied
    // earlier is cleared here.
    platform::ui::Pasteboard::reset();
    // The active account as a list's owner: ID 7, "alice".
    shell.account = listFrom(listItemJSON(1, "x", "alice"))->owner();
  }
  // Puts the screen at the root of a navigation stack and loads its view.
  template <typename Screen>
  std::shared_ptr<Screen> show(std::shared_ptr<Screen> screen) {
    // The new controller replaces the earlier one, which gives up the old stack's hold on its
    // screens. view() then loads the screen's view, so that tableView is there for tap() to
    // dereference.
    navigation = std::make_shared<platform::ui::NavigationController>(screen);
    screen->view();
    return screen;
  }
  // Calls the screen's row handler directly, with no touch, window or drawn cell. The row
  // therefore need not exist in the table, which lets a test aim past the last row. The view must
  // be loaded first.
  template <typename Screen>
  void tap(const std::shared_ptr<Screen>& screen, int row, int section = 0) {
    screen->didSelectRow(*screen->tableView, IndexPath::forRow(row, section));
  }
  // A sheet's button as a finger picks it, in the window the screen shows in.
  bool tapSheet(const std::string& title) { return ControlFinder::byTitle(shown->window(), title).tap(); }
  // The new-list form and the editor of a list "team", each made afresh.
  static std::vector<std::pair<const char*, std::function<std::shared_ptr<ListFormScreen>()>>> listForms() {
    // One list is captured by the "edit" factory, so editors made from the same returned vector
    // share it. Factories are returned instead of screens so that each loop pass builds its form
    // when it needs it. The editor gets an empty details screen.
    auto list = listFrom(listItemJSON(5, "team", "alice"));
    return {{"new", [] { return std::make_shared<CreateListViewController>(); }},
            {"edit", [list] { return EditCreateListViewController::initDetailsWithList(list, {}); }}};
  }
  // Keeps the stack under test alive. It is set by show() and stays null in tests that build a
  // stack of their own.
  std::shared_ptr<platform::ui::NavigationController> navigation;
  // Null until a test makes a window around `navigation`. tapSheet() dereferences it, so a test
  // that picks a sheet's button has to fill it first.
  std::unique_ptr<ScreenWindow> shown;
};

// Follows the cursor through both pages: -1 asks for the first, the answer's 55 is sent for the
// second, and the 0 that comes back ends the paging.
TEST_F(ListScreensTest, AUsersListsPageByCursorAndACursorOfZeroEndsThem) {
  ScriptedReplies pages{"/bob/lists/memberships.json"};
  pages.reply(listsPageJSON({"a", "b"}, 55, "bob"));
  auto screen = show(UserListsViewController::initWithUserAndType("bob", 2));
  settle(screen);
  EXPECT_EQ(pages.param(0, "cursor"), "-1");
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 3) << "two lists and Load More";

  pages.reply(listsPageJSON({"c"}, 0, "bob", 300));
  // Rows 0 and 1 are the lists, so row 2 is Load More.
  tap(screen, 2);
  settle(screen);
  EXPECT_EQ(pages.param(1, "cursor"), "55");
  EXPECT_EQ(namesOf(screen->userLists), (Names{"@bob/a", "@bob/b", "@bob/c"}));
  // The count is 3 as before but made up differently: two lists and Load More then, three lists
  // and no extra row now.
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 3) << "the last page: no Load More row";
  // Row 3 is where Load More would stand after three lists. The handler is called for it all the
  // same and must not send cursor 0.
  tap(screen, 3);
  EXPECT_FALSE(screen->twitterClient);
  EXPECT_EQ(pages.requests.size(), 2u) << "no request with cursor 0";

  // A row opens the list's timeline, its detail button the list's details.
  tap(screen, 0);
  // The root screen and the timeline pushed over it make two.
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<ListStatusesViewController>(navigation->topViewController()));
}

TEST_F(ListScreensTest, AUsersListsWithoutListsOrWithBadRepliesSayNoLists) {
  // Each case pairs a name with the reply's body and HTTP status. The first three give no usable
  // lists; the last gives one list with a cursor below zero.
  const std::pair<const char*, std::pair<std::string, int>> cases[] = {
      {"no lists", {listsPageJSON({}), 200}},
      {"not a dictionary", {"[1,2]", 200}},
      {"a failure", {"{\"error\":\"Not found\"}", 404}},
      {"a negative cursor is the end", {listsPageJSON({"x"}, -3), 200}},
  };
  for (const auto& [name, reply] : cases) {
    SCOPED_TRACE(name);
    // Made anew in each pass, so the queue and the request log start empty for every case.
    ScriptedReplies pages{"/bob/lists.json"};
    pages.reply(reply.first, reply.second);
    auto screen = show(UserListsViewController::initWithUserAndType("bob", 0));
    settle(screen);
    // This reply does hold a list, "x", so the screen shows one row. A Load More row would make it
    // two, which is how the test sees that -3 ends the paging just as 0 does.
    if (std::string(name) == "a negative cursor is the end") {
      EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 1);
    } else {
      EXPECT_EQ(screen->navigationItem()->title(), "No Lists");
      EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 0);
    }
  }
  // The broad fragment is there to catch a list request of whatever kind, since the type 3 used
  // below has no known address to listen on.
  ScriptedReplies any{"lists"};
  auto other = show(UserListsViewController::initWithUserAndType("bob", 3));
  // Time passes before the log is read, so a request that waits for a timer would show up too.
  clock.advance(1);
  EXPECT_TRUE(any.requests.empty()) << "an unknown type sends nothing";
  EXPECT_TRUE(other->navigationItem()->rightBarButtonItem());
}

// Another user's list: the subscriber check runs on opening, then row 0 of section 3 switches
// between following and not following according to iFollow.
TEST_F(ListScreensTest, DetailsFollowUnfollowCopyAndDelete) {
  ScriptedReplies check{"/carol/news/subscribers/7.json"};
  // Following and unfollowing go to the same address and both are posted. The body tells them
  // apart: empty to follow, "_method=DELETE" to unfollow.
  ScriptedReplies change{"/carol/77/subscribers.json"};
  // Queued before show(), because loading the view starts the check: checkingFollowStatus is
  // already true on the first line after it.
  check.reply("{\"error\":\"Not found\"}", 404);
  auto list = listFrom(listItemJSON(77, "news", "carol"));
  auto screen = show(ListDetailsViewController::initDetailsWithList(list));
  EXPECT_TRUE(screen->checkingFollowStatus);
  settle(screen);
  EXPECT_FALSE(screen->iFollow);
  EXPECT_TRUE(shell.notices.empty()) << "404 is a no, not an error";
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(2), 0) << "no edit or delete on another user's list";
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 0) << "a null description has no row";

  change.reply(listItemJSON(77, "news", "carol"));
  // iFollow is false here, so this tap follows; the same tap below, with iFollow true, unfollows.
  tap(screen, 0, 3);
  settle(screen);
  EXPECT_TRUE(screen->iFollow);
  EXPECT_EQ(change.requests[0].body, "");
  change.reply(listItemJSON(77, "news", "carol"));
  tap(screen, 0, 3);
  settle(screen);
  EXPECT_FALSE(screen->iFollow);
  EXPECT_EQ(change.requests[1].method, "POST");
  EXPECT_EQ(change.requests[1].body, "_method=DELETE");
  // After the unfollow this tap asks to follow again. The failure leaves iFollow false, and the
  // notice is the screen's own wording for a 500 instead of the "Over capacity" in the reply.
  change.reply("{\"error\":\"Over capacity\"}", 500);
  tap(screen, 0, 3);
  settle(screen);
  EXPECT_FALSE(screen->iFollow);
  EXPECT_EQ(shell.notices.back(), "Twitter is Down or being upgraded");

  // A busy screen sends nothing and the row keeps its look.
  screen->twitterClient = TwitterClient::create(std::weak_ptr<void>(), [](TwitterClient&, TwitterClient::Result) {});
  // Counted right before the tap, so a difference afterwards can only come from it. The client set
  // above is what makes the screen count as busy.
  const auto sent = change.requests.size();
  tap(screen, 0, 3);
  EXPECT_EQ(change.requests.size(), sent);
  EXPECT_FALSE(screen->checkingFollowStatus) << "no busy look without a request";
  // Clears the busy mark set by hand, since no reply will come to do it.
  screen->twitterClient.reset();
}

// The owner's view of a list: copying the description, a deletion the service refuses, and one it
// accepts. The caches may change only after the accepted one.
TEST_F(ListScreensTest, AnOwnListCanBeCopiedAndDeletedAndLeavesTheCaches) {
  ScriptedReplies check{"/subscribers/7.json"};
  ScriptedReplies removal{"/1/alice/lists/120.json"};
  // A list in answer to the subscriber check means yes, where the test above used 404 for no.
  check.reply(listItemJSON(120, "mine"));
  std::string json = listItemJSON(120, "mine");
  json.replace(json.find("\"description\":null"), 18, "\"description\":\"Quotes \\\" and \\ud83d\\ude00\"");
  auto list = listFrom(json);
  // Both caches hold the list, so its removal can be seen in each: `lists` should lose one entry,
  // while the optional `ownLists` should be emptied altogether.
  listsShell.lists = {list, listFrom(listItemJSON(5, "other", "carol"))};
  listsShell.ownLists = ListItems{list};
  auto screen = show(ListDetailsViewController::initDetailsWithList(list));
  // Action sheets are answered through the window, so it has to exist before the first tapSheet().
  shown = std::make_unique<ScreenWindow>(navigation);
  settle(screen);
  EXPECT_TRUE(screen->iFollow);
  EXPECT_TRUE(screen->isMyList);
  // Section 2 has Edit in row 0 and Delete in row 1. The description, no longer null, now has its
  // row in section 0.
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(2), 2);
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 1);

  tap(screen, 0, 0);
  ASSERT_TRUE(screen->actionSheet);
  EXPECT_EQ(screen->actionSheet->buttonTitleAtIndex(0), "Copy List Description");
  ASSERT_TRUE(tapSheet("Copy List Description"));
  EXPECT_EQ(platform::ui::Pasteboard::generalPasteboard().string(), "Quotes \" and \xF0\x9F\x98\x80");

  removal.reply("{\"error\":\"nope\"}", 403);
  // Picking the row only opens the sheet; the request goes out with the sheet's destructive
  // button.
  tap(screen, 1, 2);
  ASSERT_TRUE(screen->actionSheet);
  ASSERT_EQ(screen->actionSheet->buttonTitleAtIndex(screen->actionSheet->destructiveButtonIndex()), "Delete List");
  ASSERT_TRUE(tapSheet("Delete List"));
  ASSERT_FALSE(shell.notices.empty());
  // Read before settle(), as this notice goes up when the request is sent and the answer's notice
  // follows it.
  EXPECT_EQ(shell.notices.back(), "Deleting...");
  settle(screen);
  EXPECT_EQ(shell.notices.back(), "nope");
  // A refusal leaves the cache with both lists.
  EXPECT_EQ(listsShell.lists.size(), 2u);

  // Covers the details and uncovers them again, so the second deletion starts from a screen that
  // has come back to the top.
  navigation->pushViewController(std::make_shared<platform::ui::ViewController>(), false);
  navigation->popViewControllerAnimated(false);
  removal.reply(listItemJSON(120, "mine"));
  tap(screen, 1, 2);
  ASSERT_TRUE(tapSheet("Delete List"));
  // back() picks the second request, since the refused deletion is still in the log.
  EXPECT_EQ(removal.requests.back().body, "_method=DELETE");
  settle(screen);
  EXPECT_FALSE(listsShell.ownLists.has_value()) << "the own lists are fetched again next time";
  EXPECT_EQ(namesOf(listsShell.lists), (Names{"@carol/other"})) << "the picker no longer offers it";
}

// The deletion's answer takes the details away and nothing else: the editor opened over them while the
// deletion was in flight stays on top, and the screen below them stays too.
TEST_F(ListScreensTest, ADeletedListsDetailsLeaveTheScreenOpenedOverThem) {
  ScriptedReplies check{"/subscribers/7.json"};
  ScriptedReplies removal{"/1/alice/lists/120.json"};
  check.reply(listItemJSON(120, "mine"));
  // A root below the details shows how much is taken off: the stack goes from below, details,
  // editor to below, editor.
  auto below = std::make_shared<platform::ui::ViewController>();
  show(below);
  auto screen = ListDetailsViewController::initDetailsWithList(listFrom(listItemJSON(120, "mine")));
  navigation->pushViewController(screen, false);
  shown = std::make_unique<ScreenWindow>(navigation);
  settle(screen);

  removal.reply(listItemJSON(120, "mine"));
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, IndexPath::forRow(1, 2)));
  ASSERT_TRUE(tapSheet("Delete List"));
  // The deletion has to be unanswered at this point, or the editor would not be opened over a
  // running request.
  ASSERT_TRUE(screen->twitterClient);
  ASSERT_TRUE(platform::ui::TestDriver::selectRow(*screen->tableView, IndexPath::forRow(0, 2)));  // "Edit List"
  auto editor = navigation->topViewController();
  ASSERT_TRUE(std::dynamic_pointer_cast<EditCreateListViewController>(editor));
  // The answer arrives now, with the details in the middle of the stack. Popping the top screen
  // would remove the editor instead.
  settle(screen);
  EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<platform::ui::ViewController>>{below, editor}));
}

// Three saves in turn: an empty name stopped before sending, a refusal that must leave the list
// untouched, and an accepted one whose answer is written into the same list object.
TEST_F(ListScreensTest, TheEditorChangesTheListOnlyWithTheServicesAnswer) {
  ScriptedReplies save{"/1/alice/lists/120.json"};
  auto list = listFrom(listItemJSON(120, "My Friends"));
  // Name and slug are made to differ, so the name field shows which of the two it was filled from.
  list->setSlug(DecodedText("my-friends"));
  // The details screen is given to the editor so that the end of the test can see it receive the
  // saved list.
  auto details = std::make_shared<ListDetailsViewController>();
  auto editor = show(EditCreateListViewController::initDetailsWithList(list, details));
  editor->tableView->reloadData();
  // No window lays the table out here, so the cells of the two form sections are asked for by hand
  // before the fields are read.
  for (int section = 0; section < 2; ++section)
    for (int row = 0; row < editor->tableView->numberOfRowsInSection(section); ++row)
      editor->cellForRow(*editor->tableView, IndexPath::forRow(row, section));
  EXPECT_EQ(editor->nameField->text(), "My Friends") << "the name, not the slug";
  EXPECT_EQ(editor->modeControl->selectedSegmentIndex(), 0);

  // An empty name is refused by the form itself: the notice appears and nothing is sent.
  editor->nameField->setText("");
  tap(editor, 0, 2);
  EXPECT_EQ(shell.notices.back(), "name required!");
  EXPECT_TRUE(save.requests.empty());

  // Two spaces are not an empty name. They pass the form's check and go out untrimmed, as %20%20.
  editor->nameField->setText("  ");
  editor->descriptionField->setText("new words");
  // Segment 0 stands for public and segment 1 for private, as the sent mode shows.
  editor->modeControl->setSelectedSegmentIndex(1);
  save.reply("{\"error\":\"refused\"}", 403);
  tap(editor, 0, 2);
  EXPECT_EQ(shell.notices.back(), "Updating List...");
  settle(editor);
  EXPECT_EQ(save.requests[0].body, "name=%20%20&description=new%20words&mode=private");
  EXPECT_EQ(shell.notices.back(), "refused");
  // The typed values were sent but must not reach the list, which still has the slug and full name
  // it had before the save.
  EXPECT_EQ(list->slug().text(), "my-friends") << "a refused save leaves the list alone";
  EXPECT_EQ(list->fullname().text(), "@alice/My Friends");

  // The answer's slug is changed to "best" so that it differs from the name "Best". The replaced
  // lengths 13, 18 and 15 each cover the whole key and value, which keeps the JSON valid.
  std::string answer = listItemJSON(120, "Best");
  answer.replace(answer.find("\"slug\":\"Best\""), 13, "\"slug\":\"best\"");
  answer.replace(answer.find("\"description\":null"), 18, "\"description\":\"new words\"");
  answer.replace(answer.find("\"mode\":\"public\""), 15, "\"mode\":\"private\"");
  save.reply(answer);
  editor->nameField->setText("Best");
  // An empty vector still counts as a fetched cache, so has_value() turning false proves that the
  // save dropped it.
  listsShell.ownLists = ListItems{};
  tap(editor, 0, 2);
  settle(editor);
  EXPECT_EQ(list->name().text(), "Best");
  EXPECT_EQ(list->slug().text(), "best");
  EXPECT_EQ(list->fullname().text(), "@alice/Best");
  EXPECT_EQ(list->description().text(), "new words");
  EXPECT_EQ(list->mode().text(), "private");
  // The comparison is by pointer: the details hold the very list that was edited, not a copy of
  // it.
  EXPECT_EQ(details->theList(), list);
  EXPECT_FALSE(listsShell.ownLists.has_value());
}

// The address carries the active account's name, alice, which the form takes from the shell since
// nobody passes it in.
TEST_F(ListScreensTest, CreatingAListSendsTheFormForTheActiveAccount) {
  ScriptedReplies create{"/1/alice/lists.json"};
  auto form = show(std::make_shared<CreateListViewController>());
  EXPECT_EQ(form->navigationItem()->title(), "New List");
  // As in the editor test, the cells are asked for by hand because no window lays the table out.
  for (int section = 0; section < 2; ++section)
    for (int row = 0; row < form->tableView->numberOfRowsInSection(section); ++row)
      form->cellForRow(*form->tableView, IndexPath::forRow(row, section));
  // An ampersand separates fields in a form body, so it must be sent as %26 or the name would end
  // at "team ".
  form->nameField->setText("team & co");
  create.reply(listItemJSON(900, "team"));
  tap(form, 0, 2);
  EXPECT_EQ(shell.notices.back(), "Creating List...");
  settle(form);
  ASSERT_EQ(create.requests.size(), 1u);
  // The untouched description is still sent, empty, and the mode is public without a choice having
  // been made.
  EXPECT_EQ(create.requests[0].body, "name=team%20%26%20co&description=&mode=public");
}

TEST_F(ListScreensTest, TheListFormsKeepTheirFieldsOffTheChoiceAndTheirWideControlsInTheMiddle) {
  for (const auto& [label, make] : listForms()) {
    SCOPED_TRACE(label);
    auto form = show(make());
    auto& table = *form->tableView;
    // Frames are only worth reading after layout, and there is no window here to bring it about.
    table.layoutIfNeeded();
    ASSERT_TRUE(form->descriptionField && form->modeControl);
    // The field and the choice have different parent views, so both rectangles are brought into
    // the table's coordinates before they are compared.
    const auto field = form->descriptionField->convertRectToView(form->descriptionField->bounds(), &table);
    const auto choice = form->modeControl->convertRectToView(form->modeControl->bounds(), &table);
    // The field's frame hangs below its row; the choice under it stays clear.
    EXPECT_LE(field.maxY(), choice.minY());
    // Centred means equal gaps on both sides. In a table 320 wide, a control from 20 to 300 has 20
    // on the left and 320 - 300 = 20 on the right.
    EXPECT_DOUBLE_EQ(choice.minX(), table.bounds().width() - choice.maxX());
    auto button = table.cellForRow(IndexPath::forRow(0, 2));
    ASSERT_NE(button, nullptr);
    // The button's title is found by its tag, 54, so the test depends on the row keeping that
    // number.
    auto title = button->contentView()->viewWithTag(54);
    const auto titled = title->convertRectToView(title->bounds(), &table);
    EXPECT_DOUBLE_EQ(titled.minX(), table.bounds().width() - titled.maxX());
  }
}

// Each label of the list forms' rows reads whole on one line as drawn: "description" does not break inside
// the word, and nothing is cut off or runs past the label.
TEST_F(ListScreensTest, TheListFormsLabelsKeepTheirWordsWholeOnOneLine) {
  using platform::graphics::Rect;
  for (const auto& [label, make] : listForms()) {
    SCOPED_TRACE(label);
    auto form = make();
    show(form);
    // The labels are judged by drawn pixels, so the form needs a window that can be rendered.
    shown = std::make_unique<ScreenWindow>(navigation);
    platform::ui::TestDriver::layoutAndDisplayWindows();
    std::vector<std::shared_ptr<platform::ui::Label>> labels;
    // Looks only at the direct subviews of the cells in sight, and picks out the labels; the count
    // below makes sure none was missed.
    for (const auto& cell : form->tableView->visibleCells())
      for (const auto& view : cell->contentView()->subviews())
        if (auto text = std::dynamic_pointer_cast<platform::ui::Label>(view)) labels.push_back(text);
    ASSERT_EQ(labels.size(), 3u) << "name, description and the button";
    platform::display::ViewRenderer renderer;
    for (const auto& text : labels) {
      SCOPED_TRACE(text->text());
      const Rect frame = text->convertRectToView(text->bounds(), nullptr);
      // Wider than the label, so that text running past it shows.
      const Rect around(frame.minX() - 30, frame.minY(), frame.width() + 60, frame.height());
      // The window is drawn once with the label and once without it. What differs between the
      // pictures is the label's own ink, whatever ground or neighbours lie around it.
      const auto with = renderer.renderToImage(shown->window());
      text->setHidden(true);
      const auto without = platform::display::ViewRenderer().renderToImage(shown->window());
      // Shown again at once, so the next label is measured against a complete form.
      text->setHidden(false);
      const InkMask ink = InkMask::difference(with, without, around, 40);
      ASSERT_GT(ink.inked(), 20) << "nothing drawn";
      // The bounds count from the left edge of `around`, which starts 30 points before the label.
      // For a label at 40, `around` starts at 10, and ink found at 30 lies at 30 + 10 = 40, so
      // around.minX() is added back below.
      const Rect inked = ink.inkBounds();
      const auto& font = text->font();
      // With a line height of 20 the limit is 26: a single line stays under it, while two lines
      // would reach towards 40.
      EXPECT_LT(inked.height(), font.lineHeight() * 1.3) << "the text takes more than one line";
      const double whole = platform::graphics::StringDrawing::sizeWithFont(text->text(), font).width;
      // The measured width includes a little space beside the outer letters that carries no ink,
      // hence the 3 points allowed.
      EXPECT_GT(inked.width(), whole - 3) << "the text is cut short";
      EXPECT_GE(inked.minX() + around.minX(), frame.minX() - 1) << "the text runs out of its label";
      EXPECT_LE(inked.maxX() + around.minX(), frame.maxX() + 1) << "the text runs out of its label";
    }
    // This form's window goes before the next one is made, so that only one form is laid out and
    // drawn at a time.
    shown.reset();
  }
}

// Opening the screen runs a chain: look up bob's ID, fetch the own lists, then ask about
// membership list by list. Later taps change a row at once and put it back if the service says no.
TEST_F(ListScreensTest, MembershipsAreCheckedInTurnAndFailedChangesPutTheRowBack) {
  ScriptedReplies user{"/users/show.json"};
  ScriptedReplies own{"/alice/lists.json"};
  ScriptedReplies isMember{"/members/42.json"};
  ScriptedReplies changes{"/members.json"};
  // The 42 given here is what later appears in the membership address and in the id field of the
  // changes.
  user.reply("{\"id\":42,\"screen_name\":\"bob\"}");
  own.reply(listsPageJSON({"a", "b", "c"}));
  // The three answers are used up in the order of the lists: yes for a, no for b, and a failure
  // for c that settles nothing, so c stays Pending.
  isMember.reply(listItemJSON(100, "a"));
  isMember.reply("{\"error\":\"Not found\"}", 404);
  isMember.reply("{\"error\":\"Over capacity\"}", 500);
  auto screen = show(ListMembershipsViewController::initWithUser("bob"));
  // Waits for the third check as well as for an idle client, so a gap between two requests of the
  // chain cannot end the wait early.
  ASSERT_TRUE(clock.runUntil([&] { return isMember.requests.size() == 3 && !screen->twitterClient; }, 20));
  using S = ListMembershipsViewController::State;
  EXPECT_EQ(screen->isMemberList, (std::vector<int>{S::Member, S::NotMember, S::Pending}));
  ASSERT_TRUE(listsShell.ownLists.has_value());
  EXPECT_EQ(listsShell.ownLists->size(), 3u);
  EXPECT_EQ(screen->titleForFooter(*screen->tableView, 0), "Choose the lists which you wish to make @bob a member of.");

  // Add to b: accepted. Remove from a: refused, so a is a member again.
  changes.reply(listItemJSON(101, "b"));
  tap(screen, 1);
  EXPECT_EQ(screen->isMemberList[1], S::Member) << "the tick shows at once";
  // The second tap comes before the first one's reply. Were it taken, it would send a removal and
  // the log would hold two requests.
  tap(screen, 1);
  EXPECT_EQ(changes.requests.size(), 1u) << "a row with a change in flight ignores taps";
  // Changes are tracked in `changes`, apart from twitterClient, so this is what tells that the
  // row's request is over.
  ASSERT_TRUE(clock.runUntil([&] { return screen->changes.empty(); }, 20));
  EXPECT_EQ(changes.requests[0].body, "id=42");
  changes.reply("{\"error\":\"Not yours\"}", 403);
  // Row 0 was a member, so the tap unticks it right away; the 403 then brings the tick back and
  // shows the service's own text.
  tap(screen, 0);
  EXPECT_EQ(screen->isMemberList[0], S::NotMember);
  ASSERT_TRUE(clock.runUntil([&] { return screen->changes.empty(); }, 20));
  EXPECT_EQ(changes.requests[1].body, "_method=DELETE&id=42");
  EXPECT_EQ(screen->isMemberList[0], S::Member);
  EXPECT_EQ(shell.notices.back(), "Not yours");
  changes.reply("{\"error\":\"Not found\"}", 404);
  // The number of notices is compared, because the last text alone could not show that the same
  // notice had been put up again.
  const auto notices = shell.notices.size();
  // Row 1 became a member above, so this tap asks for a removal.
  tap(screen, 1);
  ASSERT_TRUE(clock.runUntil([&] { return screen->changes.empty(); }, 20));
  EXPECT_EQ(screen->isMemberList[1], S::Member) << "a 404 puts the row back silently";
  EXPECT_EQ(shell.notices.size(), notices);
}

// The optional cache must stay unset after a failure. An empty but present value would pass for an
// account that has no lists.
TEST_F(ListScreensTest, FailedListLoadsLeaveTheOwnListsUnfetched) {
  ScriptedReplies user{"/users/show.json"};
  ScriptedReplies own{"/alice/lists.json"};
  user.reply("{\"id\":42}");
  own.reply("{\"error\":\"down\"}", 502);
  auto screen = show(ListMembershipsViewController::initWithUser("bob"));
  ASSERT_TRUE(clock.runUntil([&] { return own.requests.size() == 1 && !screen->twitterClient; }, 20));
  EXPECT_EQ(screen->navigationItem()->title(), "No Lists");
  EXPECT_FALSE(listsShell.ownLists.has_value());
}

// The own lists fail and the followed ones arrive, so this also checks that the first failure does
// not stop the second load.
TEST_F(ListScreensTest, TheOverviewLoadsBothKindsOnceAndReusesATimelineByFullName) {
  ScriptedReplies own{"/alice/lists.json"};
  ScriptedReplies followed{"/alice/lists/subscriptions.json"};
  own.reply("{\"error\":\"down\"}", 500);
  // The cursor 9 promises more pages, yet the overview shows two rows for two lists and no Load
  // More.
  followed.reply(listsPageJSON({"news", "art"}, 9, "carol"));
  auto screen = show(std::make_shared<HomeListsViewController>());
  ASSERT_TRUE(clock.runUntil([&] { return followed.requests.size() == 1 && !screen->twitterClient; }, 20));
  EXPECT_EQ(namesOf(listsShell.lists), (Names{"@carol/news", "@carol/art"}));
  EXPECT_EQ(screen->titleForHeader(*screen->tableView, 0), "@alice's Lists");
  EXPECT_EQ(screen->tableView->numberOfRowsInSection(1), 2);

  tap(screen, 0, 1);
  auto first = screen->listStatusesVC;
  // Back to the overview before the next row is picked, so that each pick pushes from the same
  // place.
  navigation->popViewControllerAnimated(false);
  // A different ID with the same full name, @carol/news, put straight into the shared cache, where
  // the table takes it as row 2. Keeping the earlier screen for it shows that the full name is
  // compared and not the ID.
  listsShell.lists.push_back(listFrom(listItemJSON(999, "news", "carol")));
  tap(screen, 2, 1);
  EXPECT_EQ(screen->listStatusesVC, first) << "the same full name shows the same screen";
  navigation->popViewControllerAnimated(false);
  tap(screen, 1, 1);
  EXPECT_NE(screen->listStatusesVC, first);

  // A second overview finds the followed lists in the cache. It does not ask for the own lists
  // either, although their load had failed.
  auto again = show(std::make_shared<HomeListsViewController>());
  clock.advance(1);
  EXPECT_EQ(own.requests.size(), 1u) << "a filled cache sends nothing";
}

TEST_F(ListScreensTest, GoldenDetailsOfAnOwnList) {
  ScriptedReplies check{"/subscribers/7.json"};
  // Not following is part of the stored picture, so this reply has to stay as it is for the
  // comparison to hold.
  check.reply("{\"error\":\"Not found\"}", 404);
  std::string json = listItemJSON(120, "mine");
  json.replace(json.find("\"description\":null"), 18, "\"description\":\"The people I read first\"");
  auto screen = show(ListDetailsViewController::initDetailsWithList(listFrom(json)));
  settle(screen);
  // Rebuilds the rows from the settled state before they are drawn.
  screen->tableView->reloadData();
  platform::display::ViewRenderer renderer;
  EXPECT_TRUE(GoldenImage::matches(renderer.renderToImage(*screen->view()), veltrin::testing::sourceDir() + "/tests/lists/golden", "own-list-details"));
}

// What each list screen does to the bars of the navigation controller it is the delegate of.
TEST_F(ListScreensTest, AsTheNavigationDelegateEachScreenSetsTheBarsItsWay) {
  using Screen = std::shared_ptr<ListTableScreen>;
  // Two of the factories below pass this list on by reference capture, so it has to live as long
  // as `cases`.
  auto list = listFrom(listItemJSON(120, "mine"));
  struct Case {
    const char* name;
    std::function<Screen()> make;
    bool showsNavigationBar;  // and tints both bars in the dark theme
    // Expected in both themes: unlike the tint, the toolbar's style does not follow the theme.
    bool darkToolbar;
  };
  const std::vector<Case> cases = {
      {"user's lists", [] { return UserListsViewController::initWithUserAndType("bob", 0); }, false, false},
      {"memberships", [] { return ListMembershipsViewController::initWithUser("bob"); }, false, false},
      {"list timeline", [&] { return ListStatusesViewController::initWithList(list); }, true, false},
      {"overview", [] { return std::make_shared<HomeListsViewController>(); }, true, false},
      {"details", [&] { return ListDetailsViewController::initDetailsWithList(list); }, true, true},
      {"editor", [&] { return EditCreateListViewController::initDetailsWithList(list, {}); }, true, true},
      {"new list", [] { return std::make_shared<CreateListViewController>(); }, true, true},
  };
  for (const auto& c : cases) {
    for (int theme : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + ", theme " + std::to_string(theme));
      shell.theme = theme;
      Screen screen = c.make();
      // The screen is not on this controller's stack. The delegate call hands the controller over,
      // so the bars changed must be those of the argument.
      auto navigationPtr = std::make_shared<platform::ui::NavigationController>(std::make_shared<platform::ui::ViewController>());
      auto& other = *navigationPtr;
      // Both bars start in the state opposite to the common outcome, so a screen that did nothing
      // would fail on the toolbar, and on the navigation bar wherever it should be shown.
      other.setNavigationBarHidden(true);
      other.setToolbarHidden(false);
      screen->navigationControllerWillShowViewController(other, *other.topViewController(), false);

      EXPECT_TRUE(other.isToolbarHidden());
      EXPECT_EQ(other.isNavigationBarHidden(), !c.showsNavigationBar);
      EXPECT_EQ(other.toolbar()->barStyle(), c.darkToolbar ? platform::ui::Toolbar::Black : platform::ui::Toolbar::Default);
      // For the details this is true in theme 0 and false in theme 1; for the memberships it is
      // false in both.
      const bool tinted = c.showsNavigationBar && theme == 0;
      EXPECT_EQ(other.toolbar()->hasTintColor(), tinted);
      EXPECT_EQ(other.navigationBar()->hasTintColor(), tinted);
      if (tinted) {
        EXPECT_EQ(other.toolbar()->tintColor(), shell.navBarTintColor());
        EXPECT_EQ(other.navigationBar()->tintColor(), shell.navBarTintColor());
      }
    }
  }
}

// A list screen covered by a screen it pushed loses its view to a memory warning while its request
// runs: the late reply keeps its rows without a table, and back on top the screen shows its lists.
TEST_F(ListScreensTest, AReplyAfterAMemoryWarningUnderAPushedScreenKeepsItsRows) {
  using platform::ui::TestDriver;
  using platform::ui::ViewController;
  // A screen as the cases open it: whether its request runs, and the rows its lists hold.
  struct Opened {
    // The screens have different classes and keep their rows in different members, so two
    // functions hide that from the loop below.
    std::shared_ptr<ListTableScreen> screen;
    std::function<bool()> busy;
    std::function<std::size_t()> held;
  };
  // `rows` is a pointer to the member that holds the rows. The raw pointer is taken because
  // shared_ptr has no ->* operator, and the captured shared_ptr keeps the screen alive when it
  // leaves the stack.
  auto opened = [](auto screen, auto rows) {
    return Opened{screen, [screen] { return screen->twitterClient != nullptr; },
                  [screen, rows] { return (screen.get()->*rows).size(); }};
  };
  struct Case {
    const char* name;
    // Opens the screen on `navigation`, answers its first load, sends the request that answers late and
    // pushes a screen over it.
    std::function<Opened()> open;
    // Counts what the screen holds, without a Load More row: 2 + 1 lists in the first case, 3 + 2
    // tweets in the other two.
    std::size_t rowsAfterReply;
  };
  ScriptedReplies pages{"/bob/lists.json"};
  ScriptedReplies statuses{"/statuses.json"};
  auto listTimeline = [&] {
    statuses.reply(listJSON({30, 20, 10}));
    auto screen = show(ListStatusesViewController::initWithList(listFrom(listItemJSON(-9, "news", "carol"))));
    shown = std::make_unique<ScreenWindow>(navigation);
    // Moves past the timer that delays the first load. The request log can hold entries of an
    // earlier case, so without this step the wait below could end before this screen has sent
    // anything.
    clock.advance(0.01);
    EXPECT_TRUE(clock.runUntil([&] { return !statuses.requests.empty() && !screen->twitterClient; }, 20));
    return screen;
  };
  auto coverWithTweet = [&](ListStatusesViewController& screen) {
    // The shell only records an opened tweet and pushes nothing, so the count proves the pick
    // arrived and the covering screen is pushed by hand.
    const std::size_t before = listsShell.pushedTweets.size();
    TestDriver::selectRow(*screen.tableView, IndexPath::forRow(0, 0));
    EXPECT_EQ(listsShell.pushedTweets.size(), before + 1);
    navigation->pushViewController(std::make_shared<ViewController>(), false);  // as the shell pushes it
  };
  const Case cases[] = {
      {"a user's lists, Load More then a list opened",
       [&] {
         pages.reply(listsPageJSON({"a", "b"}, 55, "bob"));
         auto screen = show(UserListsViewController::initWithUserAndType("bob", 0));
         shown = std::make_unique<ScreenWindow>(navigation);
         settle(screen);
         pages.reply(listsPageJSON({"c"}, 0, "bob", 300));
         // Row 2 is Load More. Row 0 is picked straight after it, so the list opens while the page
         // is still on its way.
         TestDriver::selectRow(*screen->tableView, IndexPath::forRow(2, 0));
         TestDriver::selectRow(*screen->tableView, IndexPath::forRow(0, 0));
         return opened(screen, &UserListsViewController::userLists);
       },
       3},
      {"a list's timeline, Load More then a tweet opened",
       [&] {
         auto screen = listTimeline();
         statuses.reply(listJSON({9, 8}));
         TestDriver::selectRow(*screen->tableView, IndexPath::forRow(3, 0));
         coverWithTweet(*screen);
         return opened(screen, &ListStatusesViewController::listStatuses);
       },
       5},
      {"a list's timeline, pulled then a tweet opened",
       [&] {
         auto screen = listTimeline();
         statuses.reply(listJSON({50, 40}));
         // Ends ten points beyond the threshold, so letting go starts a refresh.
         TestDriver::drag(*screen->tableView, {0, ListStatusesViewController::kPullThreshold - 10});
         coverWithTweet(*screen);
         return opened(screen, &ListStatusesViewController::listStatuses);
       },
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opened open = c.open();
    ASSERT_TRUE(open.busy()) << "the late request was sent";
    ASSERT_EQ(navigation->viewControllers().size(), 2u) << "a screen covers it";
    // Comes while the request runs and the screen is covered; both were asserted first, since
    // either one missing would make the case prove nothing.
    TestDriver::memoryWarning();
    ASSERT_FALSE(open.screen->isViewLoaded()) << "the covered screen's view went";
    ASSERT_TRUE(clock.runUntil([&] { return !open.busy(); }, 20)) << "no reply arrived";
    EXPECT_EQ(open.held(), c.rowsAfterReply);
    // The reply must add to the held rows without asking for the view, as that would load it again
    // behind the top screen.
    EXPECT_FALSE(open.screen->isViewLoaded()) << "the reply shows nothing behind the screen on top";
    navigation->popViewControllerAnimated(false);
    ASSERT_TRUE(open.screen->isViewLoaded());
    clock.advance(0.01);
    // Coming back loads the view anew, and a load that this starts is given time to finish before
    // the rows are counted.
    ASSERT_TRUE(clock.runUntil([&] { return !open.busy(); }, 20));
    auto& table = *open.screen->tableView;
    // The new table must agree with the screen's own count, which shows it was filled from the
    // rows kept without a table.
    EXPECT_EQ(table.numberOfRowsInSection(0), open.screen->numberOfRows(table, 0));
    // The window goes before the stack it shows, and the next case starts with neither.
    shown.reset();
    navigation.reset();
  }
}

TEST_F(ListScreensTest, DetailsAndListTimelineComposeANewTweetOverTheirNavigationController) {
  auto list = listFrom(listItemJSON(120, "mine"));
  auto details = ListDetailsViewController::initDetailsWithList(list);
  auto timeline = ListStatusesViewController::initWithList(list);
  details->composeMessage();
  timeline->composeMessage();
  EXPECT_TRUE(listsShell.composersOver.empty()) << "outside a navigation controller nothing opens";

  // These controllers are locals that must outlive the calls below, since the recorded raw
  // pointers are compared with them.
  auto detailsNavigation = std::make_shared<platform::ui::NavigationController>(details);
  auto timelineNavigation = std::make_shared<platform::ui::NavigationController>(timeline);
  details->composeMessage();
  timeline->composeMessage();
  // The composer opens over the navigation controller and not over the screen inside it, in the
  // order of the two calls.
  EXPECT_EQ(listsShell.composersOver,
            (std::vector<platform::ui::ViewController*>{detailsNavigation.get(), timelineNavigation.get()}));
}

TEST_F(ListScreensTest, ListServicesOpenTheTimelinesComposerUnlessTheShellSaysOtherwise) {
  // In force as the timeline services while it exists: the inner block sets no delegate itself,
  // and none is left once the block has ended.
  struct ComposingTimelines : RecordingTimelineShell {
    void openComposer(platform::ui::ViewController& from) override { over = &from; }
    platform::ui::ViewController* over = nullptr;
  };
  platform::ui::ViewController from;
  {
    ComposingTimelines timelines;
    // The qualified name calls the base class's version and goes past the override in listsShell,
    // which would only record the request.
    listsShell.ListsAppServices::openComposer(from);
    EXPECT_EQ(timelines.over, &from);
  }
  listsShell.ListsAppServices::openComposer(from);  // no timeline services: nothing to open, no crash
  // Puts the fixture's shell back as the timeline services, as the inner object's end left none.
  TimelineAppServices::setDelegate(&shell);
}

}  // namespace
}  // namespace veltrin::testing

namespace veltrin::testing {
namespace {

// Section 1 holds the owner. For another user the screen pushes a profile itself; for the active
// account it leaves that to the shell.
TEST_F(ListScreensTest, TheOwnerRowOpensTheOwnersProfileAndDismissErrorPops) {
  ScriptedReplies check{"/subscribers/7.json"};
  auto root = std::make_shared<platform::ui::ViewController>();
  auto stack = std::make_shared<platform::ui::NavigationController>(root);
  auto list = listFrom(listItemJSON(77, "news", "carol"));
  auto details = ListDetailsViewController::initDetailsWithList(list);
  stack->pushViewController(details, false);
  details->view();
  settle(details);
  // Another user's list: that user's profile from the list's own user object.
  details->didSelectRow(*details->tableView, IndexPath::forRow(0, 1));
  auto profile = std::dynamic_pointer_cast<ProfileLarge>(stack->topViewController());
  ASSERT_NE(profile, nullptr);
  // The same object, not just the same name: the profile starts from the user the list came with.
  EXPECT_EQ(profile->thisUser(), list->owner());
  EXPECT_TRUE(listsShell.profiles.empty());
  stack->popViewControllerAnimated(false);
  // The own list: the shell opens the own profile.
  auto own = ListDetailsViewController::initDetailsWithList(listFrom(listItemJSON(78, "mine", "alice")));
  stack->pushViewController(own, false);
  own->view();
  settle(own);
  own->didSelectRow(*own->tableView, IndexPath::forRow(0, 1));
  EXPECT_EQ(listsShell.profiles, Names{"alice"});

  // dismissError pops the screen it is sent to, and only when that screen is on top.
  auto editor = EditCreateListViewController::initDetailsWithList(list, details);
  // The stack is now root, details, own, editor. The covered `own` must ignore dismissError, then
  // each call on the top screen takes off exactly one.
  stack->pushViewController(editor, false);
  own->dismissError();
  EXPECT_EQ(stack->topViewController(), editor);
  editor->dismissError();
  EXPECT_EQ(stack->topViewController(), own);
  own->dismissError();
  EXPECT_EQ(stack->topViewController(), details);
}

}  // namespace
}  // namespace veltrin::testing
