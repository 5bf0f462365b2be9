/*
 * Lists the active account's drafts from a copy in drafts_, which supplies the row count, the
 * heights and the cells alike. readDrafts fills that copy when the view loads and again on
 * updateDrafts, so each change to it must be matched by a reload or a row deletion in the table. A
 * failed read is remembered in unreadable_ until the screen is visible and can show the alert.
 * Taps hand the draft to the delegate, while a delete goes to the store and to the copy.
 */
#include "DraftsViewController.h"

#include <algorithm>

#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/TweetTextLayout.h"
#include "Classes/views/BundleImages.h"
#include "Classes/views/MyUILabel.h"
#include "ComposeAppServices.h"
#include "ComposeView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::graphics::Color;

namespace {

// cellForRow finds the subviews of a reused cell by these numbers, so they must stay distinct
// within a cell.
enum Tag { kHeaderTag = 1, kTextTag = 2, kIconTag = 3, kCountTag = 4 };

}  // namespace

std::shared_ptr<DraftsViewController> DraftsViewController::initWithDelegate(
    std::weak_ptr<DraftsViewControllerDelegate> delegate) {
  auto screen = std::make_shared<DraftsViewController>();
  screen->setDelegate(std::move(delegate));
  return screen;
}

namespace {
// Registered under the same name that the constructor passes to ViewController. buildInterface
// stores the views in the screen itself, so the returned object list is empty; an owner of another
// type is left alone.
const platform::ui::InterfaceFile::Registration kDraftsViewControllerInterface(
    "DraftsViewController", [](platform::ui::Responder* owner) {
      if (auto* screen = dynamic_cast<DraftsViewController*>(owner)) screen->buildInterface();
      return platform::ui::InterfaceFile::Objects{};
    });
}  // namespace

DraftsViewController::DraftsViewController() : ViewController("DraftsViewController") {}

void DraftsViewController::buildInterface() {
  auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 600});
  tableView_ = std::make_shared<ui::TableView>(root->bounds());
  tableView_->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  root->addSubview(tableView_);
  setView(root);
}

void DraftsViewController::readDrafts() {
  // Emptied first, so that without a shell or a store the rows of the previous account don't stay
  // behind.
  drafts_.clear();
  ComposeAppServices* app = composeShell();
  DBHandlerUpdate* store = app ? app->dbHandler() : nullptr;
  platform::foundation::Error unreadable;
  if (store) drafts_ = store->getDraftsForAccount(app->activeUsername(), &unreadable);
  // An empty list would say there are no drafts: the person hears otherwise once the list is up.
  unreadable_ = unreadable.code != 0;
}

void DraftsViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  sayIfUnreadable();
}

void DraftsViewController::sayIfUnreadable() {
  if (!unreadable_) return;
  // Cleared before the alert goes up, since both viewDidAppear and updateDrafts come here and one
  // failed read should be told once.
  unreadable_ = false;
  auto alert = std::make_shared<ui::AlertView>(kUnreadableTitle, kUnreadableMessage, std::weak_ptr<ui::AlertViewDelegate>(),
                                               "OK", std::vector<std::string>{});
  alert->show();
}

void DraftsViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  setTitle("Drafts & Snippets");
  view()->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  ComposeAppServices* app = composeShell();
  tableView_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(sharedAs<DraftsViewController>()));
  tableView_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(sharedAs<DraftsViewController>()));
  tableView_->setSeparatorColor(app ? app->CellSep() : Color::gray());
  const Color background = app && app->theTheme() != 0 ? Color::white() : Color(0.08, 0.08, 0.08);
  tableView_->setBackgroundColor(background);
  view()->setBackgroundColor(background);
  readDrafts();
  // With no drafts the separators are made clear, so the empty table shows no lines. updateDrafts
  // repeats this choice after each read.
  if (drafts_.empty()) tableView_->setSeparatorColor(Color::clear());
  auto edit = ui::BarButtonItem::withTitle("Edit");
  // The screen holds the button through its navigation item, so a strong reference in the action
  // would keep both alive in a cycle.
  std::weak_ptr<DraftsViewController> weak = sharedAs<DraftsViewController>();
  edit->setAction(weak, [weak](ui::BarButtonItem&) {
    if (auto screen = weak.lock()) screen->startOrStopEditing();
  });
  navigationItem()->setRightBarButtonItem(edit);
}

void DraftsViewController::updateDrafts() {
  readDrafts();
  if (!tableView_) return;  // unloaded: the next load shows what was read
  ComposeAppServices* app = composeShell();
  tableView_->setSeparatorColor(drafts_.empty() || !app ? Color::clear() : app->CellSep());
  tableView_->reloadData();
  // When the screen isn't visible, unreadable_ stays set and viewDidAppear shows the alert later.
  if (isVisible()) sayIfUnreadable();
}

void DraftsViewController::newTweet() {
  auto composer = ComposeView::initWithDelegate({});
  composer->setModalPresentationStyle(PageSheet);
  presentModalViewController(composer, true);
}

void DraftsViewController::startOrStopEditing() {
  // Taken before the switch, so the table and the button title both follow the new state: "Done"
  // while editing, "Edit" otherwise.
  const bool editing = !tableView_->isEditing();
  tableView_->setEditing(editing, true);
  navigationItem()->rightBarButtonItem()->setTitle(editing ? "Done" : "Edit");
}

int DraftsViewController::numberOfRows(ui::TableView&, int) { return static_cast<int>(drafts_.size()); }

double DraftsViewController::textHeight(const MyDraft& draft) const {
  // The width comes from the table, so heights change with rotation: a 320-point table measures
  // the text at 250 points. The height is limited to 1000.
  const double width = tableView_->bounds().size.width - 70;
  return platform::graphics::StringDrawing::sizeWithFont(draft.tweetText(), ui::Font("Helvetica", 20),
                                                         platform::graphics::Size{width, 1000},
                                                         platform::graphics::LineBreakMode::WordWrap,
                                                         TweetTextLayout::isolatedStretches(draft.tweetText()))
      .height;
}

double DraftsViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
  // The 70 points cover the 55 above the text, the 5 that cellForRow adds to the label and 10
  // below. A text 100 high gives a row of 170, with its label running from 55 to 160.
  return textHeight(*drafts_.at(indexPath.row)) + 70;
}

std::string DraftsViewController::header(const MyDraft& draft) {
  // Type 1 sent to ann gives "Reply To ann", and type 2 gives "Direct Message To ann". The other
  // types give "New Tweet", with nothing after it when the recipient is empty.
  std::string kind = draft.tweetType() == 1 ? "Reply To " : draft.tweetType() == 2 ? "Direct Message To " : "New Tweet";
  return kind + draft.sentToUsername();
}

std::shared_ptr<ui::TableViewCell> DraftsViewController::cellForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  auto cell = table.dequeueReusableCell(kCellIdentifier);
  ComposeAppServices* app = composeShell();
  // What is alike for all rows is built here once per cell. Whatever depends on the draft must be
  // set after this block, because a reused cell skips it.
  if (!cell) {
    cell = std::make_shared<ui::TableViewCell>(ui::TableViewCell::Style::Default, kCellIdentifier);
    auto icon = std::make_shared<ui::ImageView>();
    icon->setFrame({5, 10, 35, 45});
    icon->setImage(BundleImages::named("attachments.png"));
    icon->setTag(kIconTag);
    cell->contentView()->addSubview(icon);
    auto count = std::make_shared<ui::Label>(ui::Rect{16, 10, 25, 22});
    count->setBackgroundColor(Color::clear());
    count->setTextColor(Color::white());
    count->setFont(ui::Font("HelveticaNeue-Bold", 14));
    count->setTag(kCountTag);
    cell->contentView()->addSubview(count);
    auto title = std::make_shared<MyUILabel>(ui::Rect{50, 20, 240, 22});
    title->setVerticalAlignment(MyUILabel::Top);
    title->setFont(ui::Font("Helvetica-Bold", 22));
    title->setTextColor(app ? app->CellFontColor() : Color::black());
    title->setBackgroundColor(Color::clear());
    title->setHighlightedTextColor(Color::white());
    title->setTag(kHeaderTag);
    cell->contentView()->addSubview(title);
    auto text = std::make_shared<MyUILabel>(ui::Rect{50, 55, 240, 40});
    text->setVerticalAlignment(MyUILabel::Top);
    text->setNumberOfLines(0);
    text->setFont(ui::Font("Helvetica", 20));
    text->setTextColor(Color(0.6, 0.6, 0.6));
    text->setBackgroundColor(Color::clear());
    text->setHighlightedTextColor(Color::white());
    text->setTag(kTextTag);
    // The draft reads as the status it becomes will in the rows.
    text->setIsolateFinder(&TweetTextLayout::isolatedStretches);
    cell->contentView()->addSubview(text);
    cell->setAccessoryType(ui::TableViewCell::AccessoryType::DisclosureIndicator);
    if (app) cell->setBackgroundView(std::make_shared<ui::ImageView>(BundleImages::named(app->CellBackGround()).stretchable(0, 2)));
    cell->setSelectedBackgroundView(
        std::make_shared<ui::ImageView>(BundleImages::named("cellBackSelected.png").stretchable(0, 2)));
  }
  const MyDraft& draft = *drafts_.at(indexPath.row);
  std::static_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kHeaderTag))->setText(header(draft));
  auto text = std::static_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kTextTag));
  const double height = textHeight(draft);
  // A text under 50 points gets a fixed label height of 40, a taller one its own height plus 5: 49
  // gives 40, and 50 gives 55.
  text->setFrame({50, 55, tableView_->bounds().size.width - 75, height < 50 ? 40 : height + 5});
  text->setText(draft.tweetText());
  // A missing attachment list counts as zero, so two images and no video list show 2.
  const std::size_t attachments = (draft.imageAttachments() ? draft.imageAttachments()->size() : 0) +
                                  (draft.videoAttachments() ? draft.videoAttachments()->size() : 0);
  auto icon = cell->contentView()->viewWithTag(kIconTag);
  auto count = std::static_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kCountTag));
  // Set in both directions on each pass, since a reused cell may still show or hide the icon and
  // count of its former row.
  icon->setHidden(attachments == 0);
  count->setHidden(attachments == 0);
  if (attachments > 0) count->setText(std::to_string(attachments));
  return cell;
}

void DraftsViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  // The shared copy keeps the draft alive even if drafts_ is read anew while the screen is
  // dismissed or the delegate works with it.
  std::shared_ptr<MyDraft> draft = drafts_.at(indexPath.row);
  if (presentingViewController()) dismissModalViewControllerAnimated(true);
  // The delegate is held weakly; if it is gone, the tap still closes the list but the draft goes
  // nowhere.
  if (auto delegate = delegate_.lock()) delegate->composeDraft(draft);
}

void DraftsViewController::commitEditingStyle(ui::TableView& table, ui::TableViewCell::EditingStyle style,
                                              const ui::IndexPath& indexPath) {
  if (style != ui::TableViewCell::EditingStyle::Delete) return;
  ComposeAppServices* app = composeShell();
  // The draft's id is read from drafts_ here, so this must come before the erase. Without a store
  // only the row goes away.
  if (DBHandlerUpdate* store = app ? app->dbHandler() : nullptr) store->deleteDraft(drafts_.at(indexPath.row)->draftID());
  // numberOfRows answers from drafts_, so the entry has to be gone before the table updates, or
  // the count would still include the deleted row.
  drafts_.erase(drafts_.begin() + indexPath.row);
  table.beginUpdates();
  table.deleteRows({indexPath}, ui::TableView::RowAnimation::Left);
  table.endUpdates();
}

void DraftsViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  ComposeAppServices::purgeUnheldImages();
}

bool DraftsViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  // Orientation 1 is allowed whatever the setting. The others are refused only when there is a
  // shell and its rotateMode is 1.
  return orientation == 1 || !composeShell() || composeShell()->rotateMode() != 1;
}

void DraftsViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  // Orientations 1 and 2 are passed on as 0, higher ones as 1.
  if (composeShell()) composeShell()->setcurrentOrientation(orientation <= 2 ? 0 : 1);
  // Hidden until didRotateFromInterfaceOrientation, so rows laid out for the old width aren't seen
  // during the turn.
  tableView_->setHidden(true);
}

void DraftsViewController::didRotateFromInterfaceOrientation(int) {
  // Reloaded before it is shown again, because row heights and text frames were computed from the
  // old table width.
  tableView_->reloadData();
  tableView_->setHidden(false);
}

}  // namespace veltrin
