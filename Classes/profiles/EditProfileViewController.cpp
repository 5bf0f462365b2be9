/*
 * Edits one of the profile editor's four pending texts in a one-row table. create() fixes the
 * title and the index, cellForRow() makes the field and fills it from the editor, and
 * updateProfileElement() writes the text back under the same index and pops the screen. The editor
 * is held weakly, so each use locks it first, and field_ stays null until the row's cell has been
 * made.
 */
#include "EditProfileViewController.h"

#include "ProfileNotice.h"
#include "ProfileTableInterface.h"
#include "ShowEditProfileViewController.h"
#include "platform/graphics/Font.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using namespace platform::ui;
using platform::graphics::Color;
using platform::graphics::Font;

void EditProfileViewController::registerInterfaceFile() {
  // A function-local static is initialized once, so the constructor can call this for every screen
  // and still register a single builder.
  static const InterfaceFile::Registration registration(kInterfaceFile, [](Responder* owner) {
    return buildProfileTableInterface<EditProfileViewController>(owner, TableView::Style::Grouped);
  });
}

EditProfileViewController::EditProfileViewController() : ProfileTableController(kInterfaceFile) {
  registerInterfaceFile();
}

std::shared_ptr<EditProfileViewController> EditProfileViewController::create(
    std::weak_ptr<ShowEditProfileViewController> editor, std::string title, int index) {
  auto screen = std::make_shared<EditProfileViewController>();
  screen->delegate_ = std::move(editor);
  screen->theElementTitle_ = std::move(title);
  screen->theElementIndex_ = index;
  return screen;
}

void EditProfileViewController::viewDidLoad() {
  setTitle(theElementTitle_);
  auto save = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Save);
  save->setStyle(BarButtonItem::Style::Bordered);
  // The button's action holds the screen weakly; a strong capture would let the screen's own
  // button keep it alive.
  std::weak_ptr<EditProfileViewController> weak = sharedAs<EditProfileViewController>();
  save->setAction(std::weak_ptr<void>(sharedAs<EditProfileViewController>()), [weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->updateProfileElement();
  });
  navigationItem()->setRightBarButtonItem(save);
}

void EditProfileViewController::viewDidAppear(bool) {
  // The table may not have asked for its row yet. Requesting the cell here is meant to run
  // cellForRow(), which sets field_, so that the field can take the keyboard.
  if (!field_ && tableView) tableView->cellForRow(IndexPath::forRow(0, 0));
  if (field_) field_->becomeFirstResponder();
}

void EditProfileViewController::viewDidUnload() {
  ProfileTableController::viewDidUnload();
  // The field belongs to a cell of the unloaded view; clearing it makes viewDidAppear() look for a
  // new one.
  field_.reset();
}

void EditProfileViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  ProfileNotice::recordOrientation(orientation);
}

void EditProfileViewController::updateProfileElement() {
  auto editor = delegate_.lock();
  // If the editor is gone or the field was never made, nothing is stored, but the screen still
  // pops.
  if (editor && field_) {
    std::string value = field_->text();
    // The order of the cases must match the values array in cellForRow(), or a text would be read
    // from one element and saved to another.
    switch (theElementIndex_) {
      case 0: editor->setTempName(value); break;
      case 1: editor->setTempBio(value); break;
      case 2: editor->setTempUrl(value); break;
      case 3: editor->setTempLocation(value); break;
      default: break;
    }
  }
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

bool EditProfileViewController::textFieldShouldReturn(TextField& field) {
  field.resignFirstResponder();
  updateProfileElement();
  return true;
}

std::shared_ptr<TableViewCell> EditProfileViewController::cellForRow(TableView& table, const IndexPath&) {
  auto cell = table.dequeueReusableCell("locationWebCell");
  if (!cell) {
    cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default, "locationWebCell");
    auto text = std::make_shared<TextField>(Rect(10, 13, 280, 50));
    text->setTag(kFieldTag);
    text->setBorderStyle(TextField::BorderStyle::None);
    text->setFont(Font::systemFont(17));
    text->setAutoresizingMask(View::FlexibleWidth);
    text->setReturnKeyType(TextInputTraits::Go);
    text->traits().autocorrectionType = 1;
    text->setTextColor(Color(82 / 255.0, 102 / 255.0, 145 / 255.0));
    text->setPlaceholder(theElementTitle_);
    text->setDelegate(std::weak_ptr<TextFieldDelegate>(sharedAs<EditProfileViewController>()));
    cell->contentView()->addSubview(text);
  }
  // The tag finds the field in a new cell and in a reused one alike, so field_ follows the cell
  // being returned.
  field_ = cell->contentView()->viewWithTagAs<TextField>(kFieldTag);
  if (auto editor = delegate_.lock(); editor && field_) {
    const std::string* values[] = {&editor->tempName(), &editor->tempBio(), &editor->tempUrl(), &editor->tempLocation()};
    // The check keeps the index inside the array; with any other index the field's text is left
    // alone. Each pass through here replaces what was typed with the editor's stored value.
    if (theElementIndex_ >= 0 && theElementIndex_ <= 3) field_->setText(*values[theElementIndex_]);
    field_->traits().autocapitalizationType = theElementIndex_ == 0 ? 1 : theElementIndex_ == 1 ? 2 : 0;
  }
  cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
  return cell;
}

}  // namespace veltrin
