/*
 * Shows one list in a table of four fixed sections (description, facts, owner's actions, follow
 * row) and runs the requests behind them. The follow check, the follow change and the deletion
 * share twitterClient: each starter returns if it is set, and each answer clears it, so one
 * request runs at a time. checkingFollowStatus and iFollow decide how the follow row is drawn, and
 * are updated before the row is reloaded. The deleting and copying flags are set before an action
 * sheet opens and tell the click handler which sheet it is answering.
 */
#include "Classes/lists/ListDetailsViewController.h"

#include <algorithm>

#include "Classes/lists/EditCreateListViewController.h"
#include "Classes/profiles/ProfileLarge.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Pasteboard.h"

namespace veltrin {

using platform::graphics::Color;
using platform::graphics::Font;
using platform::ui::Rect;
using platform::ui::TableView;
using platform::ui::TableViewCell;
using platform::ui::View;

namespace {
// Tags find the subviews of a reused cell again. Sections 2 and 3 share the action tag, while the
// spinner exists only in section 3.
constexpr int kDescriptionTag = 11, kValueTag = 1, kNameTag = 2, kActionTag = 54, kSpinnerTag = 55;
const Font kDescriptionFont("Helvetica", 17);

// Measures the text wrapped at 480 points and at most 1000 high. heightForRow adds 24 and
// cellForRow adds 20, so a text 60 high gets a row of 84 and a label of 80.
double descriptionHeight(const std::string& text) {
  return platform::graphics::StringDrawing::sizeWithFont(text, kDescriptionFont, {480, 1000}).height;
}

// A lines value of 0 lets the text wrap without a limit. The label stretches with its row unless
// the caller resets the mask, as the name label in section 1 does.
std::shared_ptr<platform::ui::Label> label(const Rect& frame, int tag, const Font& font, int lines) {
  auto made = std::make_shared<platform::ui::Label>(frame);
  made->setTag(tag);
  made->setFont(font);
  made->setNumberOfLines(lines);
  made->setBackgroundColor(Color::clear());
  made->setAutoresizingMask(View::FlexibleWidth);
  return made;
}
}  // namespace

std::shared_ptr<ListDetailsViewController> ListDetailsViewController::initDetailsWithList(std::shared_ptr<ListItem> list) {
  auto screen = std::make_shared<ListDetailsViewController>();
  screen->theList_ = std::move(list);
  const auto& owner = screen->theList_ ? screen->theList_->owner() : nullptr;
  // Settled once, here: setTheList does not work it out again. A null list or owner gives false,
  // but viewDidLoad reads the list unchecked, so it must be set before the view loads.
  screen->isMyList = owner && owner->username().text() == screen->app().activeUsername();
  return screen;
}

ListDetailsViewController::~ListDetailsViewController() {
  if (twitterClient) twitterClient->cancel();
}

void ListDetailsViewController::viewDidLoad() {
  view()->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  addCloseButton();
  navigationItem()->setTitle(theList_->fullname().text());
  deleting = copying = iFollow = false;
  // Set before the request, so that the follow row is drawn with its spinner and takes no taps
  // until followAnswered clears it.
  checkingFollowStatus = true;
  doIfollow();
}

void ListDetailsViewController::viewWillAppear(bool) {
  // The editor changes the list while this screen waits beneath it, so the full name in the header
  // and the description are drawn afresh on return.
  if (isViewLoaded()) tableView->reloadSections({0}, TableView::RowAnimation::Fade);
}

bool ListDetailsViewController::hasDescription() const { return !theList_->description().text().empty(); }

void ListDetailsViewController::doIfollow() {
  if (twitterClient) return;
  auto account = app().activeAccountRecord();
  twitterClient = TwitterClient::create(selfAs<ListDetailsViewController>(), &ListDetailsViewController::relationshipDidCheck);
  // A list without an owner sends an empty name, and a missing account record sends 0 as the ID.
  twitterClient->subscribedToList(theList_->owner() ? theList_->owner()->username().text() : "",
                                  theList_->slug().text(), account ? account->ID().longLongValue() : 0);
}

void ListDetailsViewController::followAnswered() {
  // Cleared first, because the reload below makes cellForRow read it. It is cleared without a view
  // too, so a row drawn later does not come up busy.
  checkingFollowStatus = false;
  if (!isViewLoaded()) return;
  followRowBusy(false);
  tableView->reloadSections({3}, TableView::RowAnimation::None);
}

void ListDetailsViewController::relationshipDidCheck(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  if (client.hasError()) {
    // A 404 counts as "not following" and raises no alert; other errors are shown and also leave
    // iFollow false.
    if (client.statusCode() != 404) showAlert(client.errorDetail());
    iFollow = false;
  } else {
    iFollow = result && result->asDictionary();
  }
  followAnswered();
}

void ListDetailsViewController::followRowBusy(bool busy) {
  auto cell = tableView->cellForRow(IndexPath::forRow(0, 3));
  // No cell comes back while the row is off screen. Nothing is lost, as cellForRow sets the same
  // state from checkingFollowStatus when the row is drawn.
  if (!cell) return;
  auto spinner = cell->contentView()->viewWithTagAs<platform::ui::ActivityIndicator>(kSpinnerTag);
  if (busy) {
    cell->contentView()->viewWithTagAs<platform::ui::Label>(kActionTag)->setText("");
    if (spinner) spinner->startAnimating();
    cell->setUserInteractionEnabled(false);
  } else if (spinner) {
    // Only the spinner is stopped here. The label's text and the cell's taps come back with the
    // section reload in followAnswered.
    spinner->stopAnimating();
  }
}

void ListDetailsViewController::updateFollowStatus() {
  // The row looks busy only while a request runs for it.
  if (twitterClient) return;
  // Keeps the row busy if the table redraws it while the request is out.
  checkingFollowStatus = true;
  followRowBusy(true);
  twitterClient = TwitterClient::create(selfAs<ListDetailsViewController>(), &ListDetailsViewController::followStatusUpdated);
  const std::string owner = theList_->owner() ? theList_->owner()->username().text() : "";
  // iFollow still holds the state before the change, so true sends the unsubscribe;
  // followStatusUpdated flips it once the answer confirms.
  if (iFollow)
    twitterClient->unsubscribeFromList(owner, theList_->ID().longLongValue());
  else
    twitterClient->subscribeToList(owner, theList_->ID().longLongValue());
}

void ListDetailsViewController::followStatusUpdated(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  if (client.hasError()) {
    if (client.statusCode() != 404) showAlert(client.errorDetail());
  } else if (result && result->asDictionary()) {
    // Flipped only on a dictionary reply. After an error or another kind of reply the old state
    // stays, and followAnswered draws the row with its former text.
    iFollow = !iFollow;
  }
  followAnswered();
}

void ListDetailsViewController::deleteList() {
  // A follow check or change still in flight also makes this return without deleting.
  if (twitterClient) return;
  twitterClient = TwitterClient::create(selfAs<ListDetailsViewController>(), &ListDetailsViewController::listDeleted);
  twitterClient->deleteList(theList_->owner() ? theList_->owner()->username().text() : "", theList_->ID().longLongValue());
  showNotice("Deleting...");
}

void ListDetailsViewController::listDeleted(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  // Without confirmation the shared lists stay as they are and the screen remains open.
  if (!listChangeConfirmed(client, result)) return;
  // The picker's cache must not offer a list that is gone.
  auto& shared = lists().userLists();
  // Matched by ID as well as by pointer, since the shared vector may hold a different object for
  // the same list. Entries must not be null, as their ID is read.
  std::erase_if(shared, [&](const auto& item) { return item == theList_ || item->ID() == theList_->ID(); });
  popSelf();
}

// Only this screen leaves: one the user opened over it while the deletion was in flight stays on top.
void ListDetailsViewController::popSelf() {
  auto* navigation = navigationController();
  if (!navigation) return;
  auto stack = navigation->viewControllers();
  auto self = std::find(stack.begin(), stack.end(), shared_from_this());
  // The root of the stack stays, as does a screen that is no longer on it.
  if (self == stack.end() || self == stack.begin()) return;
  if (self + 1 == stack.end()) {
    navigation->popViewControllerAnimated(true);
    return;
  }
  // With a stack of home, details and profile, home and profile remain, and the profile on top
  // stays in view without an animation.
  stack.erase(self);
  navigation->setViewControllers(std::move(stack), false);
}

void ListDetailsViewController::showSheet(const std::string& destructive, const std::vector<std::string>& others) {
  // The index -1 matches no button, so the click handler ignores it should the old sheet report
  // its dismissal.
  if (actionSheet && actionSheet->isVisible()) actionSheet->dismissWithClickedButtonIndex(-1, true);
  // The sheet gets the screen only as a weak pointer; the screen owns the sheet, and a strong one
  // would keep both alive.
  actionSheet = std::make_shared<platform::ui::ActionSheet>(
      "", std::weak_ptr<platform::ui::ActionSheetDelegate>(selfAs<ListDetailsViewController>()), "Cancel", destructive,
      others);
  actionSheet->showInView(view().get());
}

void ListDetailsViewController::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int buttonIndex) {
  if (buttonIndex < 0 || buttonIndex == sheet.cancelButtonIndex()) return;
  // Both sheets report here, so the index alone is not enough: the flag names the sheet, then the
  // index is compared with that sheet's button.
  if (deleting && buttonIndex == sheet.destructiveButtonIndex())
    deleteList();
  else if (copying && buttonIndex == 0)
    platform::ui::Pasteboard::generalPasteboard().setString(theList_->description().text());
}

void ListDetailsViewController::willAnimateRotationToInterfaceOrientation(int orientation, double duration) {
  ListTableScreen::willAnimateRotationToInterfaceOrientation(orientation, duration);
  if (actionSheet && actionSheet->isVisible()) {
    // Rotating closes the sheet without acting on it.
    deleting = copying = false;
    actionSheet->dismissWithClickedButtonIndex(-1, true);
  }
}

void ListDetailsViewController::didRotateFromInterfaceOrientation(int) {
  // Runs cellForRow again, which sets the description's height and the spinner's frame anew.
  if (tableView) tableView->reloadData();
}

int ListDetailsViewController::numberOfRows(TableView&, int section) {
  switch (section) {
    // Sections 0 and 2 go empty instead of dropping out, so the numbers used by reloadSections,
    // cellForRow and didSelectRow hold for every list.
    case 0: return hasDescription() ? 1 : 0;
    case 1: return 3;
    case 2: return isMyList ? 2 : 0;
    case 3: return 1;
    default: return 0;
  }
}

std::optional<std::string> ListDetailsViewController::titleForHeader(TableView&, int section) {
  if (section == 0) return theList_->fullname().text();
  return std::nullopt;
}

double ListDetailsViewController::heightForRow(TableView&, const IndexPath& indexPath) {
  if (indexPath.section == 0) return descriptionHeight(theList_->description().text()) + 24;
  return 44;
}

std::shared_ptr<TableViewCell> ListDetailsViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
  // One identifier per section, so a reused cell already has the subviews its section needs. They
  // are built only when the cell is made; texts and states are set on each pass.
  const std::string identifier = "details" + std::to_string(indexPath.section);
  auto cell = table.dequeueReusableCell(identifier);
  const bool made = !cell;
  if (made) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, identifier);
  auto& content = *cell->contentView();
  // Set back on each pass, because a section 1 cell last used for a count row still carries the
  // None style.
  cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
  if (indexPath.section == 0) {
    if (made) {
      content.addSubview(label(Rect(10, 0, 280, 44), kDescriptionTag, kDescriptionFont, 0));
      content.setClipsToBounds(true);
    }
    auto text = content.viewWithTagAs<platform::ui::Label>(kDescriptionTag);
    const std::string description = theList_->description().text();
    Rect frame = text->frame();
    frame.size.height = descriptionHeight(description) + 20;
    text->setFrame(frame);
    text->setText(description);
  } else if (indexPath.section == 1) {
    if (made) {
      content.addSubview(label(Rect(90, 0, 190, 44), kValueTag, Font("HelveticaNeue-Bold", 15), 1));
      auto name = label(Rect(10, 0, 70, 44), kNameTag, Font("HelveticaNeue-Bold", 13), 0);
      name->setTextAlignment(platform::graphics::TextAlignment::Right);
      name->setTextColor(blueGrey());
      // Undoes the flexible width from label(), so the name keeps its 70 points and does not grow
      // into the value that starts at 90.
      name->setAutoresizingMask(View::AutoresizingNone);
      content.addSubview(name);
    }
    static const char* const names[] = {"owner", "following", "followers"};
    std::string value;
    if (indexPath.row == 0)
      value = theList_->owner() ? theList_->owner()->username().text() : "";
    else
      value = std::to_string((indexPath.row == 1 ? theList_->members() : theList_->subscribers()).longLongValue());
    content.viewWithTagAs<platform::ui::Label>(kNameTag)->setText(names[indexPath.row]);
    content.viewWithTagAs<platform::ui::Label>(kValueTag)->setText(value);
    // Only the owner row leads anywhere in didSelectRow, so the two count rows get no arrow and no
    // highlight.
    cell->setAccessoryType(indexPath.row == 0 ? TableViewCell::AccessoryType::DisclosureIndicator
                                              : TableViewCell::AccessoryType::None);
    if (indexPath.row != 0) cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
  } else {
    if (made) {
      auto action = label(Rect(0, 0, content.bounds().size.width, 44), kActionTag, Font("Helvetica-Bold", 15), 1);
      action->setTextAlignment(platform::graphics::TextAlignment::Center);
      action->setTextColor(blueGrey());
      content.addSubview(action);
      if (indexPath.section == 3) {
        auto spinner = std::make_shared<platform::ui::ActivityIndicator>(Rect(230, 12, 20, 20),
                                                                        platform::ui::ActivityIndicator::Gray);
        spinner->setTag(kSpinnerTag);
        spinner->setHidesWhenStopped(true);
        content.addSubview(spinner);
      }
    }
    auto action = content.viewWithTagAs<platform::ui::Label>(kActionTag);
    if (indexPath.section == 2) {
      action->setText(indexPath.row == 0 ? "Edit List" : "Delete List");
    } else {
      auto spinner = content.viewWithTagAs<platform::ui::ActivityIndicator>(kSpinnerTag);
      spinner->setFrame(Rect(230, 12, 20, 20));
      // Written in both states, since followRowBusy may have switched off taps on this same cell.
      cell->setUserInteractionEnabled(!checkingFollowStatus);
      if (checkingFollowStatus) {
        action->setText("");
        spinner->startAnimating();
      } else {
        action->setText(iFollow ? "UnFollow List" : "Follow List");
        spinner->stopAnimating();
      }
    }
  }
  return cell;
}

// The own account's profile from its stored record (the shell's); another owner's from the list's user object.
void ListDetailsViewController::openOwner() {
  const auto& owner = theList_->owner();
  // An ownerless list shows an empty owner row, and tapping it does nothing.
  if (!owner) return;
  if (owner->username().text() == app().activeUsername()) {
    lists().pushProfile(*this, owner);
    return;
  }
  if (auto* navigation = navigationController())
    navigation->pushViewController(ProfileLarge::createWithUserObject(owner, std::weak_ptr<void>()), true);
}

void ListDetailsViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  // May be null; only the edit row uses it, so the sheets and the follow row work without it.
  auto* navigation = navigationController();
  if (indexPath.section == 0) {
    // Both flags are written before the sheet opens, so one left over from an earlier sheet cannot
    // steer this one's click.
    deleting = false;
    copying = true;
    showSheet("", {"Copy List Description"});
  } else if (indexPath.section == 1 && indexPath.row == 0) {
    openOwner();
  } else if (indexPath.section == 2 && indexPath.row == 0) {
    // The editor gets the same list object, not a copy, so what it saves into it shows here when
    // viewWillAppear reloads section 0.
    if (navigation)
      navigation->pushViewController(
          EditCreateListViewController::initDetailsWithList(theList_, selfAs<ListDetailsViewController>()), true);
  } else if (indexPath.section == 2 && indexPath.row == 1) {
    deleting = true;
    copying = false;
    showSheet("Delete List", {});
  } else if (indexPath.section == 3) {
    updateFollowStatus();
  }
}

}  // namespace veltrin
