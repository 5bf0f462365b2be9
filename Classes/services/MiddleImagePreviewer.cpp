/*
 * Fills the navigation bar when the view loads and closes the sheet from its right item. Both
 * items exist only after viewDidLoad, so sheetAnchor returns null before that.
 */
#include "MiddleImagePreviewer.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

namespace veltrin {

using platform::ui::BarButtonItem;

MiddleImagePreviewer::MiddleImagePreviewer(std::string interfaceFile) : PhotoPreviewController(std::move(interfaceFile)) {}

void MiddleImagePreviewer::viewDidLoad() {
  navigationItem()->setTitle("Photo");
  actionItem_ = makeActionItem();
  navigationItem()->setLeftBarButtonItem(actionItem_);
  closeItem_ = BarButtonItem::withTitle("Close", BarButtonItem::Style::Bordered);
  // The controller owns closeItem_, so capturing a strong pointer in its action would form a cycle
  // and keep both alive.
  std::weak_ptr<MiddleImagePreviewer> weak = sharedAs<MiddleImagePreviewer>();
  closeItem_->setAction(weak, [weak](BarButtonItem&) {
    if (auto self = weak.lock()) self->dismissView();
  });
  navigationItem()->setRightBarButtonItem(closeItem_);
  setCancelItem(closeItem_);
}

void MiddleImagePreviewer::dismissView() { dismissModalViewControllerAnimated(true); }

}  // namespace veltrin
