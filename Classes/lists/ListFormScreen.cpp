#include "Classes/lists/ListFormScreen.h"

#include <utility>

#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using platform::graphics::Color;
using platform::graphics::Font;
using platform::ui::Rect;
using platform::ui::TableView;
using platform::ui::TableViewCell;

namespace {
constexpr int kFieldTag = 1, kFieldNameTag = 2, kButtonTag = 54;
// The choice and the button are this wide, in the middle of the row whatever the sheet's width.
constexpr double kWideControlWidth = 480;

// Placed in the middle of the row's content and kept there as the row takes its width.
void putInTheMiddle(platform::ui::View& control, const platform::ui::View& content, double height) {
  control.setFrame(Rect((content.bounds().size.width - kWideControlWidth) / 2, 0, kWideControlWidth, height));
  control.setAutoresizingMask(platform::ui::View::FlexibleLeftMargin | platform::ui::View::FlexibleRightMargin);
}
}  // namespace

ListFormScreen::~ListFormScreen() {
  if (twitterClient) twitterClient->cancel();
}

void ListFormScreen::viewDidLoad() {
  navigationItem()->setTitle(screenTitle());
  addCloseButton();
  tableView->reloadData();
}

void ListFormScreen::viewDidAppear(bool) {
  if (nameField) nameField->becomeFirstResponder();
}

void ListFormScreen::viewWillDisappear(bool) { resignFields(); }

void ListFormScreen::resignFields() {
  if (nameField) nameField->resignFirstResponder();
  if (descriptionField) descriptionField->resignFirstResponder();
}

bool ListFormScreen::textFieldShouldReturn(platform::ui::TextField& field) {
  field.resignFirstResponder();
  return true;
}

std::shared_ptr<TableViewCell> ListFormScreen::cellForRow(TableView& table, const IndexPath& indexPath) {
  const std::string identifier = "form" + std::to_string(indexPath.section) + "_" + std::to_string(indexPath.row);
  auto cell = table.dequeueReusableCell(identifier);
  const bool made = !cell;
  if (made) cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, identifier);
  auto& content = *cell->contentView();
  if (indexPath.section == 0) {
    if (made) {
      // One field per row for the screen's life: a new cell takes over what was typed.
      auto& field = indexPath.row == 0 ? nameField : descriptionField;
      if (!field) {
        field = std::make_shared<platform::ui::TextField>(Rect(90, 10, 190, 40));
        field->setTag(kFieldTag);
        field->setFont(Font::systemFont(17));
        field->setReturnKeyType(platform::ui::TextInputTraits::Done);
        field->setDelegate(std::weak_ptr<platform::ui::TextFieldDelegate>(selfAs<ListFormScreen>()));
        field->setPlaceholder(indexPath.row == 0 ? "Required" : "Optional");
      }
      content.addSubview(field);
      // Wide enough for "description" at this size on one line; the right edge, where the words end, stays
      // 10 points before the field.
      auto name = std::make_shared<platform::ui::Label>(Rect(0, 0, 80, 44));
      name->setTag(kFieldNameTag);
      name->setNumberOfLines(0);
      name->setFont(Font("HelveticaNeue-Bold", 13));
      name->setBackgroundColor(Color::clear());
      name->setTextAlignment(platform::graphics::TextAlignment::Right);
      name->setTextColor(blueGrey());
      name->setText(indexPath.row == 0 ? "name" : "description");
      content.addSubview(name);
    }
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
  } else if (indexPath.section == 1) {
    if (made) {
      if (!modeControl) {
        modeControl = std::make_shared<platform::ui::SegmentedControl>(std::vector<std::string>{"Public List", "Private List"});
        modeControl->setTag(kFieldTag);
        modeControl->setSelectedSegmentIndex(0);
      }
      content.addSubview(modeControl);
      content.setBackgroundColor(Color::clear());
      auto clear = std::make_shared<platform::ui::View>();
      clear->setBackgroundColor(Color::clear());
      cell->setBackgroundView(clear);
    }
    putInTheMiddle(*modeControl, content, 30);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
  } else {
    if (made) {
      auto button = std::make_shared<platform::ui::Label>();
      button->setTag(kButtonTag);
      button->setFont(Font("Helvetica-Bold", 15));
      button->setBackgroundColor(Color::clear());
      button->setTextAlignment(platform::graphics::TextAlignment::Center);
      button->setTextColor(buttonColor());
      button->setText(buttonTitle());
      content.addSubview(button);
    }
    if (auto button = content.viewWithTag(kButtonTag)) putInTheMiddle(*button, content, 44);
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
  }
  if (nameField && descriptionField && modeControl && indexPath.section <= 1) fill();
  return cell;
}

void ListFormScreen::didSelectRow(TableView& table, const IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  if (indexPath.section != 2) return;
  Form form{nameField ? nameField->text() : "", descriptionField ? descriptionField->text() : "",
            modeControl && modeControl->selectedSegmentIndex() == 1 ? "private" : "public"};
  // Blanks count as a name; only an empty one is refused here.
  if (form.name.empty())
    showAlert("name required!");
  else if (!twitterClient)
    submit(form);
  resignFields();
}

void ListFormScreen::dismissView() {
  // The save is sent: closing now would leave the person not knowing whether it was made.
  if (twitterClient) {
    closesWithAnswer_ = true;
    return;
  }
  ListTableScreen::dismissView();
}

void ListFormScreen::listSaved(TwitterClient& client, TwitterClient::Result result) {
  twitterClient.reset();
  const bool closing = std::exchange(closesWithAnswer_, false);
  // The sheet that holds the form, kept across the pop a save makes.
  std::shared_ptr<platform::ui::ViewController> sheet;
  if (auto* navigation = navigationController()) sheet = navigation->sharedAs<platform::ui::ViewController>();
  if (listChangeConfirmed(client, result)) saved(*result);
  else if (client.hasError()) return;
  if (closing && sheet) sheet->dismissModalViewControllerAnimated(true);
}

}  // namespace veltrin
