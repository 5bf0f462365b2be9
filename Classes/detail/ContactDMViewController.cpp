/*
 * Adapts the friends picker to choosing who gets a direct message. initWithDelegate makes the
 * picker and stores its delegate weakly; the registered interface entry calls buildInterface on
 * it, and the overridden hooks supply the Cancel button and the tints of the current theme. A tap
 * on a friend ends in didSelectRow, which passes the screen name to the delegate and does not
 * dismiss the picker itself.
 */
#include "ContactDMViewController.h"

#include "Classes/compose/ComposeAppServices.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"

namespace veltrin {

namespace ui = platform::ui;

namespace {

const ui::InterfaceFile::Registration kContactDMViewControllerInterface(
    "ContactDMViewController", [](ui::Responder* owner) {
      if (auto* picker = dynamic_cast<ContactDMViewController*>(owner)) picker->buildInterface();
      return ui::InterfaceFile::Objects{};
    });

// With no app services the look counts as dark; otherwise theme 0 does.
bool darkLook() {
  auto* app = ComposeAppServices::getDelegate();
  return !app || app->theTheme() == 0;
}

}  // namespace

std::shared_ptr<ContactDMViewController> ContactDMViewController::initWithDelegate(
    std::weak_ptr<ContactDMViewControllerDelegate> delegate) {
  auto picker = std::make_shared<ContactDMViewController>();
  picker->setDMDelegate(std::move(delegate));
  return picker;
}

ContactDMViewController::ContactDMViewController() : AllContacts(kInterfaceFile) {}

void ContactDMViewController::setUpBarButtons() {
  auto cancel = ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::Cancel);
  // The picker's own navigation item holds this button, so a strong capture would keep the picker
  // alive.
  std::weak_ptr<ContactDMViewController> weak =
      std::static_pointer_cast<ContactDMViewController>(std::static_pointer_cast<ui::Responder>(shared_from_this()));
  cancel->setAction(weak, [weak](ui::BarButtonItem&) {
    if (auto picker = weak.lock()) picker->dismissView();
  });
  navigationItem()->setLeftBarButtonItem(cancel);
}

void ContactDMViewController::tintSearchBar() {
  if (darkLook()) AllContacts::tintSearchBar();
}

bool ContactDMViewController::tintsNavigationBar() const { return darkLook(); }

void ContactDMViewController::dismissView() { dismissModalViewControllerAnimated(true); }

void ContactDMViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  table.deselectRow(indexPath, true);
  // Looked up before the search is closed, because the index path refers to the rows on show at
  // the tap.
  auto contact = contactAt(indexPath);
  if (inSearch()) {
    searchBar()->resignFirstResponder();
    searchController()->setActive(false, true);
    if (auto* navigation = navigationController()) navigation->setNavigationBarHidden(true, true);
  }
  auto delegate = dmDelegate_.lock();
  if (contact && delegate) delegate->doDM(contact->username().text());
}

}  // namespace veltrin
