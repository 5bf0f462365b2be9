/*
 * Builds in code the table view and rows of the profile screens, and runs the sheet that copies a
 * biography or opens its links. A derived screen supplies countsLayout and passes its first three
 * sections to headRows, headCell and tapHandledAsHeadRow, which choose the row helper from the
 * section number. Helpers that need labels of their own add them only to a new cell, and find them
 * again by tag to refill them. showLinksSheet fills links_ just before the sheet appears, and
 * linksSheetClicked maps button indices back into it. thisUser_ may still be null while the table
 * exists, so code that reads it needs a check here or in its caller.
 */
#include "ProfileTableScreen.h"

#include <algorithm>

#include "Classes/store/TweetPatterns.h"
#include "Classes/views/BundleImages.h"
#include "ProfileAppServices.h"
#include "ProfileUserReply.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::Font;
using platform::graphics::StringDrawing;
namespace text = platform::foundation::text;

namespace {

// Tags are looked up inside one cell's content view, so a number may repeat between cells of
// different identifiers: 1 is the value label of twoLabelCell and also the first number of
// countsCell.
constexpr int kBioLabelTag = 11;
constexpr int kValueTag = 1;
constexpr int kCaptionTag = 2;

std::shared_ptr<Label> makeLabel(Rect frame, const Font& font, Color color, TextAlignment alignment) {
  auto label = std::make_shared<Label>(frame);
  label->setFont(font);
  label->setTextColor(color);
  label->setTextAlignment(alignment);
  label->setBackgroundColor({});
  return label;
}

// Takes a queued cell with this identifier or makes one. `made` comes back true only for a new
// cell, which has none of the caller's subviews yet. Callers add subviews only then; adding them
// to a queued cell would stack a second set over the first.
std::shared_ptr<TableViewCell> reuse(TableView& table, const char* identifier, bool& made) {
  auto cell = table.dequeueReusableCell(identifier);
  made = !cell;
  if (made) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, identifier);
  cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
  return cell;
}

}  // namespace

ProfileTableScreen::ProfileTableScreen(std::string interfaceFile) : ProfileScreen(std::move(interfaceFile)) {}

ProfileTableScreen::~ProfileTableScreen() {
  // The sheet is held by shared pointer and may outlive this screen, so it must stop reporting
  // here.
  if (sheet_) sheet_->setDelegate({});
}

Color ProfileTableScreen::captionColor() { return Color(0.32156, 0.4, 0.5686); }

std::vector<std::string> ProfileTableScreen::linksIn(const std::string& bio) {
  // The raw text is searched, so a link with "&" opens as written; again after each match.
  std::vector<std::string> found;
  // Shrinks from the front as links are taken. Each match range counts from the start of `rest`,
  // not of `bio`, so both cuts below work on `rest`.
  std::string rest = bio;
  while (!rest.empty()) {
    platform::foundation::Range match = text::find(rest, tweet_patterns::kCompactLink, text::RegularExpression);
    // An empty match at the start of `rest` would cut nothing off and the loop would never end, so
    // it stops the search.
    if (!match.found() || match.length == 0) break;
    found.push_back(text::substring(rest, match));
    rest = text::substringFrom(rest, match.end());
  }
  return found;
}

// Creates the views and stores them in the screen's outlets. The frames suit a 540 by 620 view:
// the table starts at 92, below the avatar and names, and gets 620 − 92 − 44 = 484 in height,
// ending where the toolbar begins. The autoresizing masks keep that arrangement when the view
// changes size.
void ProfileTableScreen::buildTableInterface(ProfileTableScreen& screen, bool withReplyItem) {
  constexpr double kWidth = 540, kHeight = 620, kTop = 92, kToolbar = 44;
  auto view = std::make_shared<View>(Rect(0, 0, kWidth, kHeight));
  screen.profileImage = makeProfileImage(Rect(20, 10, 72, 72));
  screen.innerImage = std::make_shared<ImageView>(Rect(20, 10, 72, 72));
  screen.avatarButton = std::make_shared<Button>(Rect(20, 10, 72, 72));
  if (auto self = screen.sharedAs<ProfileScreen>()) {
    screen.avatarButton->addTarget(self, &ProfileScreen::getProfileImage, Control::TouchUpInside);
  }
  screen.name = makeLabel(Rect(106, 18, 400, 26), Font::boldSystemFont(20), Color::black(), TextAlignment::Left);
  screen.screenname = makeLabel(Rect(106, 48, 400, 20), Font::systemFont(15), Color::gray(), TextAlignment::Left);
  screen.loadingUser = std::make_shared<ActivityIndicator>(Rect(260, 36, 20, 20), ActivityIndicator::Gray);
  screen.loadingUser->setHidesWhenStopped(true);
  auto table = std::make_shared<TableView>(Rect(0, kTop, kWidth, kHeight - kTop - kToolbar), TableView::Style::Grouped);
  table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  screen.tableView = table;
  screen.toolB = std::make_shared<Toolbar>(Rect(0, kHeight - kToolbar, kWidth, kToolbar));
  screen.toolB->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
  if (withReplyItem) {
    screen.actionB = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Action);
    // The screen owns actionB and actionB owns this closure, so a strong pointer here would form a
    // cycle that keeps both alive. The lock also turns a late tap into nothing.
    std::weak_ptr<ProfileTableScreen> weak = screen.sharedAs<ProfileTableScreen>();
    screen.actionB->setAction(std::weak_ptr<void>(screen.sharedAs<ProfileTableScreen>()), [weak](BarButtonItem&) {
      if (auto self = weak.lock()) self->replyItemTapped();
    });
    screen.toolB->setItems({BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace), screen.actionB});
  } else {
    // Unlike actionB, this item is kept in no outlet; the toolbar's item list holds it.
    auto edit = BarButtonItem::withTitle("Edit Profile", BarButtonItem::Style::Bordered);
    std::weak_ptr<ProfileTableScreen> weak = screen.sharedAs<ProfileTableScreen>();
    edit->setAction(std::weak_ptr<void>(screen.sharedAs<ProfileTableScreen>()), [weak](BarButtonItem&) {
      if (auto self = weak.lock()) self->editItemTapped();
    });
    screen.toolB->setItems({BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace), edit});
  }
  // Later subviews lie over earlier ones. avatarButton has the same frame as the two images and
  // must follow them to receive the taps on the avatar.
  for (const std::shared_ptr<View>& sub : std::vector<std::shared_ptr<View>>{
           screen.profileImage, screen.innerImage, screen.avatarButton, screen.name, screen.screenname, table,
           screen.toolB, screen.loadingUser}) {
    view->addSubview(sub);
  }
  screen.setView(view);
}

void ProfileTableScreen::viewDidUnload() {
  ProfileScreen::viewDidUnload();
  // Dropping the outlets lets the old views go. attachTable tests tableView for null, so it does
  // nothing between an unload and the next load.
  tableView.reset();
  actionB.reset();
}

// Switches data source and delegate together, so that the table never asks one without the other.
// It doesn't reload: a caller that attaches after a fetch has to reload the table itself, as
// userWasFetched does.
void ProfileTableScreen::attachTable(bool attached) {
  if (!tableView) return;
  auto self = sharedAs<ProfileTableScreen>();
  tableView->setDataSource(attached ? std::weak_ptr<TableViewDataSource>(self) : std::weak_ptr<TableViewDataSource>());
  tableView->setDelegate(attached ? std::weak_ptr<TableViewDelegate>(self) : std::weak_ptr<TableViewDelegate>());
}

// --- Links sheet

void ProfileTableScreen::showLinksSheet() {
  if (!thisUser_) return;
  // Marks sheet_ as the links sheet. A screen that puts another sheet into sheet_ must clear this
  // flag, as sendActions does, or isLinksSheet would claim the clicks of that sheet.
  isCopy_ = true;
  parseWebContent(thisUser_->bio().text());
  // A sheet that is being replaced must not report a click any more, since links_ has just been
  // refilled and its indices may no longer match.
  if (sheet_) sheet_->setDelegate({});
  sheet_ = std::make_shared<ActionSheet>("", std::weak_ptr<ActionSheetDelegate>(sharedAs<ProfileTableScreen>()), "", "",
                                         std::vector<std::string>{"Copy"});
  for (const std::string& link : links_) sheet_->addButtonWithTitle(link);
  sheet_->addButtonWithTitle("Cancel");
  // "Copy" has index 0 and the links 1 to n, so "Cancel" lands on n + 1. With two links that is
  // index 3, and with none it is 1.
  sheet_->setCancelButtonIndex(static_cast<int>(links_.size()) + 1);
  sheet_->showInView(view().get());
}

void ProfileTableScreen::linksSheetClicked(ActionSheet& sheet, int buttonIndex) {
  // A negative index stands for no button. The user is checked again because the click comes later
  // than the check in showLinksSheet.
  if (buttonIndex == sheet.cancelButtonIndex() || buttonIndex < 0 || !thisUser_) return;
  if (buttonIndex == 0) {
    Pasteboard::generalPasteboard().setString(thisUser_->bio().text());
    return;
  }
  // Button n opens links_[n − 1], as "Copy" takes index 0. The bound matters because links_ can
  // change while the sheet is up: parseWebContent is public and viewDidLoad of the derived screen
  // clears the list.
  if (static_cast<std::size_t>(buttonIndex) <= links_.size()) openBrowser(links_[static_cast<std::size_t>(buttonIndex) - 1]);
}

// --- Head sections

int ProfileTableScreen::headRows(int section) const {
  switch (section) {
    // Reads thisUser_ without a check, so the caller must rule out null first, as numberOfRows of
    // the profile form does. An absent biography gives a section without rows.
    case kBioSection: return isPresentText(thisUser_->bio()) ? 1 : 0;
    case kLocationWebSection: return locationWebRows();
    case kCountsSection: return 2;
    default: return 0;
  }
}

// The caller passes head sections only: a section other than the first two is treated as the
// counts section. There row 1 is the mentions row and any other row the grid. The layout is asked
// for only when one of these two is needed.
std::shared_ptr<TableViewCell> ProfileTableScreen::headCell(TableView& table, const IndexPath& indexPath) {
  if (indexPath.section == kBioSection) return bioCell(table);
  if (indexPath.section == kLocationWebSection) return locationWebCell(table, indexPath.row);
  CountsLayout layout = countsLayout();
  if (indexPath.row == 1) return mentionsCell(table, layout.mentionsFrame);
  return countsCell(table, layout.buttonFrames, layout.actions);
}

bool ProfileTableScreen::tapHandledAsHeadRow(TableView& table, const IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  // Returning true without a user ends the caller's handling too, so after a false result the
  // caller may dereference thisUser_.
  if (!thisUser_) return true;
  switch (indexPath.section) {
    case kBioSection: showLinksSheet(); return true;
    case kLocationWebSection: openLocationOrWeb(indexPath.row); return true;
    case kCountsSection:
      // Row 0 is the grid, whose four buttons take their own taps, so a tap on the row itself does
      // nothing more.
      if (indexPath.row == 1) showMentions();
      return true;
    default: return false;
  }
}

// --- Rows

double ProfileTableScreen::bioRowHeight(double extra) const {
  if (!thisUser_) return 0;
  const std::string& bio = thisUser_->bio().text();
  // The text is measured in the font that bioCell gives its label, wrapped at 480 and limited to
  // 1000 in height. Change the font in both places together, or long biographies are cut off or
  // leave a gap.
  return StringDrawing::sizeWithFont(bio, Font("Helvetica", 17), {480, 1000}).height + extra;
}

// Gives 0, 1 or 2. The section has no fixed place for the web site: it is row 1 after a location,
// but row 0 when there is no location.
int ProfileTableScreen::locationWebRows() const {
  if (!thisUser_) return 0;
  return (isPresentText(thisUser_->location()) ? 1 : 0) + (isPresentText(thisUser_->website()) ? 1 : 0);
}

bool ProfileTableScreen::rowIsLocation(int row) const {
  return row == 0 && thisUser_ && isPresentText(thisUser_->location());
}

void ProfileTableScreen::openLocationOrWeb(int row) {
  if (!thisUser_) return;
  if (rowIsLocation(row)) {
    showLocation();
  } else if (isPresentText(thisUser_->website())) {
    openBrowser(thisUser_->website().text());
  }
}

std::shared_ptr<TableViewCell> ProfileTableScreen::bioCell(TableView& table) {
  bool made = false;
  auto cell = reuse(table, "bioCell", made);
  if (made) {
    auto label = makeLabel(Rect(10, 2, 280, 50), Font("Helvetica", 17), Color::black(), TextAlignment::Left);
    label->setTag(kBioLabelTag);
    label->setNumberOfLines(0);
    label->setAutoresizingMask(View::FlexibleWidth);
    cell->contentView()->addSubview(label);
    // Cuts off what would run over the next row when the label is taller than its cell.
    cell->contentView()->setClipsToBounds(true);
  }
  if (auto label = cell->contentView()->viewWithTagAs<Label>(kBioLabelTag)) {
    Rect frame = label->frame();
    // The label gets 20 over the text height while the profile form's row gets 25. For a text 40
    // high the label is 60 and, starting at 2, ends at 62 inside a row of 65. This runs for queued
    // cells too, since they may come from a longer or shorter biography.
    frame.size.height = bioRowHeight(20);
    label->setFrame(frame);
    label->setText(thisUser_ ? thisUser_->bio().text() : std::string());
  }
  return cell;
}

// `valueFrame`, `valueSize` and `flexibleValue` take effect only when the cell is made; a queued
// cell keeps the geometry it was built with. Rows that share an identifier must therefore pass the
// same three, as the location and web rows do, while the mentions row has an identifier of its
// own.
std::shared_ptr<TableViewCell> ProfileTableScreen::twoLabelCell(TableView& table, const char* identifier,
                                                                const std::string& caption, const std::string& value,
                                                                Rect valueFrame, double valueSize, bool flexibleValue) {
  bool made = false;
  auto cell = reuse(table, identifier, made);
  if (made) {
    auto valueLabel = makeLabel(valueFrame, Font("HelveticaNeue-Bold", valueSize), Color::black(), TextAlignment::Left);
    valueLabel->setTag(kValueTag);
    if (flexibleValue) valueLabel->setAutoresizingMask(View::FlexibleWidth);
    auto captionLabel = makeLabel(Rect(10, 0, 70, 44), Font("HelveticaNeue-Bold", 13), captionColor(), TextAlignment::Right);
    captionLabel->setTag(kCaptionTag);
    captionLabel->setNumberOfLines(0);
    cell->contentView()->addSubview(valueLabel);
    cell->contentView()->addSubview(captionLabel);
  }
  if (auto label = cell->contentView()->viewWithTagAs<Label>(kValueTag)) label->setText(value);
  if (auto label = cell->contentView()->viewWithTagAs<Label>(kCaptionTag)) label->setText(caption);
  cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
  return cell;
}

std::shared_ptr<TableViewCell> ProfileTableScreen::locationWebCell(TableView& table, int row) {
  // A true answer already implies a loaded user, so the dereference below needs no further check.
  if (rowIsLocation(row)) {
    return twoLabelCell(table, "locationWebCell", "location", thisUser_->location().text(), Rect(90, 0, 190, 44), 17, true);
  }
  std::string site = thisUser_ ? thisUser_->website().text() : std::string();
  return twoLabelCell(table, "locationWebCell", "web", site, Rect(90, 0, 190, 44), 17, true);
}

std::shared_ptr<TableViewCell> ProfileTableScreen::mentionsCell(TableView& table, Rect valueFrame) {
  // Before a user is loaded the name the screen was asked for stands in.
  std::string username = thisUser_ ? thisUser_->username().text() : theUserName_;
  return twoLabelCell(table, "menCell", "mentions", "@" + username, valueFrame, 19, false);
}

std::shared_ptr<TableViewCell> ProfileTableScreen::textCell(TableView& table, const std::string& caption) {
  bool made = false;
  auto cell = reuse(table, "cell", made);
  cell->textLabel()->setText(caption);
  cell->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
  return cell;
}

std::shared_ptr<TableViewCell> ProfileTableScreen::listsCell(TableView& table, int row) {
  static const char* const formats[3][2] = {{"", "'s Lists"}, {"Lists ", " Follows"}, {"Lists Following ", ""}};
  // Rows outside 0 to 2 use the nearest entry rather than reading past the array. For a user "bob"
  // the captions are "bob's Lists", "Lists bob Follows" and "Lists Following bob".
  const auto& format = formats[std::clamp(row, 0, 2)];
  const std::string username = thisUser_ ? thisUser_->username().text() : theUserName_;
  return textCell(table, format[0] + username + format[1]);
}

std::shared_ptr<TableViewCell> ProfileTableScreen::centredLabelCell(TableView& table, const char* identifier,
                                                                    const std::string& caption) {
  bool made = false;
  auto cell = reuse(table, identifier, made);
  if (made) {
    auto label = makeLabel(Rect(0, 0, cell->contentView()->frame().size.width, 44), Font("Helvetica-Bold", 15),
                           captionColor(), TextAlignment::Center);
    label->setTag(kActionLabelTag);
    label->setAutoresizingMask(View::FlexibleWidth);
    cell->contentView()->addSubview(label);
  }
  // The caption is set on new and queued cells alike, because rows with different captions may
  // share an identifier.
  if (auto label = cell->contentView()->viewWithTagAs<Label>(kActionLabelTag)) label->setText(caption);
  return cell;
}

std::shared_ptr<TableViewCell> ProfileTableScreen::actionCell(TableView& table, const char* identifier,
                                                              const std::string& caption, bool busy) {
  // While busy the caption is blank, so that the spinner stands alone.
  auto cell = centredLabelCell(table, identifier, busy ? std::string() : caption);
  auto spinner = cell->contentView()->viewWithTagAs<ActivityIndicator>(kActionSpinnerTag);
  // centredLabelCell knows nothing of the spinner, so a new cell comes without one. Looking it up
  // by tag instead of using `made` adds it once and finds it again in a queued cell.
  if (!spinner) {
    spinner = std::make_shared<ActivityIndicator>(Rect(230, 12, 20, 20), ActivityIndicator::Gray);
    spinner->setTag(kActionSpinnerTag);
    spinner->setHidesWhenStopped(true);
    cell->contentView()->addSubview(spinner);
  }
  if (busy) spinner->startAnimating();
  else spinner->stopAnimating();
  // Set in both directions: a queued cell may have been disabled while its last row was busy, and
  // would ignore taps if it were not enabled again.
  cell->setUserInteractionEnabled(!busy);
  return cell;
}

// Changes a cell on screen directly, without a table reload. Nothing here undoes it: the row comes
// back when its section is reloaded and actionCell sets caption, spinner and interaction anew.
void ProfileTableScreen::showBusy(TableViewCell& cell) {
  if (auto label = cell.contentView()->viewWithTagAs<Label>(kActionLabelTag)) label->setText("");
  if (auto spinner = cell.contentView()->viewWithTagAs<ActivityIndicator>(kActionSpinnerTag)) spinner->startAnimating();
  cell.setUserInteractionEnabled(false);
}

// Tags in the grid run 1 to 4 for the numbers, 5 to 8 for the captions and 9 to 12 for the
// buttons, in the order following, followers, tweets, favorites. `frames`, `actions` and the
// tables below share that order, so a change to one needs the same change in the others.
std::shared_ptr<TableViewCell> ProfileTableScreen::countsCell(TableView& table, const std::array<Rect, 4>& frames,
                                                              const std::array<std::function<void()>, 4>& actions) {
  bool made = false;
  auto cell = reuse(table, "statCellID", made);
  cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
  static const Rect numberFrames[4] = {Rect(0, 0, 240, 32), Rect(240, 0, 240, 32), Rect(0, 44, 240, 32),
                                       Rect(240, 44, 240, 32)};
  static const Rect captionFrames[4] = {Rect(0, 22, 240, 20), Rect(240, 22, 240, 20), Rect(0, 64, 240, 20),
                                        Rect(240, 64, 240, 20)};
  static const char* const captions[4] = {"following", "followers", "tweets", "favorites"};
  // Highlighted and normal images of the four buttons.
  static const char* const images[4][2] = {{"pbselected.png", nullptr},
                                           {"pbselected2.png", "pbnormal.png"},
                                           {"pbselected3.png", "pbnormal3.png"},
                                           {"pbselected3.png", nullptr}};
  if (made) {
    // The grid is 480 wide and stays in the middle of its row, however wide the sheet's table is.
    auto grid = std::make_shared<View>(Rect((cell->contentView()->bounds().size.width - kCountsGridWidth) / 2, 0,
                                            kCountsGridWidth, kCountsHeight));
    grid->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin);
    cell->contentView()->addSubview(grid);
    // The buttons lie under the labels.
    for (int i = 0; i < 4; ++i) {
      auto button = std::make_shared<Button>(frames[i]);
      button->setTag(9 + i);
      // The picture alone shows nothing to find it by: it goes by the caption over it.
      button->setAccessibilityLabel(captions[i]);
      // Copied into the handler when the cell is made. Queued cells keep their first action, so an
      // action must find its screen state when it runs, as those from actionOf do.
      std::function<void()> action = actions[i];
      button->addTarget(std::weak_ptr<void>(sharedAs<ProfileTableScreen>()), [action](Control&) { action(); },
                        Control::TouchUpInside);
      grid->addSubview(button);
    }
    for (int i = 0; i < 4; ++i) {
      auto number = makeLabel(numberFrames[i], Font("Helvetica-Bold", 20), Color::black(), TextAlignment::Center);
      number->setTag(1 + i);
      grid->addSubview(number);
      auto caption = makeLabel(captionFrames[i], Font("HelveticaNeue-Bold", 13), captionColor(), TextAlignment::Center);
      caption->setTag(5 + i);
      caption->setText(captions[i]);
      grid->addSubview(caption);
    }
  }
  // Without a user the grid shows four zeros.
  int counts[4] = {0, 0, 0, 0};
  if (thisUser_) {
    counts[0] = thisUser_->friends();
    counts[1] = thisUser_->followers();
    counts[2] = thisUser_->statusCount();
    counts[3] = thisUser_->favesCount();
  }
  for (int i = 0; i < 4; ++i) {
    if (auto button = cell->contentView()->viewWithTagAs<Button>(9 + i)) {
      // Frames, images and numbers are applied on every call, unlike the actions above.
      button->setFrame(frames[i]);
      button->setImage(BundleImages::named(images[i][0]), Control::Highlighted);
      // A null entry leaves the normal state without a picture; only the highlighted one is set.
      if (images[i][1]) button->setImage(BundleImages::named(images[i][1]), Control::Normal);
    }
    if (auto number = cell->contentView()->viewWithTagAs<Label>(1 + i)) number->setText(std::to_string(counts[i]));
  }
  return cell;
}

}  // namespace veltrin
