/*
 * Builds the view tree of a read-later form in code and stores its parts in the form's outlets.
 * The owner arrives as a plain Responder and must be a form already held by a shared_ptr. Button
 * taps and the table's questions then run back into that same form.
 */
#include "ReadLaterFormFile.h"

#include "ReadLaterFormController.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace veltrin {

using namespace platform::ui;

InterfaceFile::Objects buildReadLaterFormFile(Responder* owner, const std::string& title) {
  // A null owner or one of another type builds nothing and gets an empty result.
  auto* form = dynamic_cast<ReadLaterFormController*>(owner);
  if (!form) return {};
  auto self = std::static_pointer_cast<ReadLaterFormController>(form->shared_from_this());
  const double width = ViewController::kFormSheetWidth;
  const double height = ViewController::kFormSheetHeight;

  auto view = std::make_shared<View>(Rect(0, 0, width, height));
  view->setBackgroundColor(platform::graphics::Color::fromRGBA(0.86, 0.88, 0.91));

  auto bar = std::make_shared<NavigationBar>(Rect(0, 0, width, 44));
  bar->setAutoresizingMask(View::FlexibleWidth);
  auto item = std::make_shared<NavigationItem>(title);
  auto cancel = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Cancel);
  // The form keeps both buttons through its outlets, so a strong capture in their actions would
  // make a cycle and neither would be freed.
  std::weak_ptr<ReadLaterFormController> weak = self;
  cancel->setAction(weak, [weak](BarButtonItem&) {
    if (auto f = weak.lock()) f->dismissView();
  });
  auto save = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Save);
  save->setAction(weak, [weak](BarButtonItem&) {
    if (auto f = weak.lock()) f->verifyAccount();
  });
  item->setLeftBarButtonItem(cancel);
  self->setCancelItem(cancel);
  item->setRightBarButtonItem(save);
  bar->setItems({item});
  view->addSubview(bar);

  auto table = std::make_shared<TableView>(Rect(0, 44, width, height - 44), TableView::Style::Grouped);
  table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  table->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
  table->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
  view->addSubview(table);

  // Added last, so it lies over the bar and the table; the spinner is its child and shows or hides
  // with it.
  auto dimmed = std::make_shared<View>(Rect(0, 0, width, height));
  dimmed->setBackgroundColor(platform::graphics::Color::fromWhite(0, 0.5));
  view->addSubview(dimmed);
  auto spinner = std::make_shared<ActivityIndicator>(Rect(width / 2 - 18, height / 2 - 18, 37, 37));
  dimmed->addSubview(spinner);

  form->setView(view);
  form->tableView = table;
  form->navBar = bar;
  form->cancel = cancel;
  form->save = save;
  form->dimmedBackground = dimmed;
  form->checkingAccount = spinner;
  // The list stays empty because the form reaches its objects through the outlets set above.
  return {};
}

}  // namespace veltrin
