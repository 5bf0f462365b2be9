/*
 * Gives a table cell its normal and selected background images, choosing the selected one by the
 * current theme; each call makes new image views, so cells never share one.
 */
#include "Classes/detail/RowBackgrounds.h"

#include "Classes/detail/DetailAppServices.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/views/BundleImages.h"
#include "platform/ui/ImageView.h"

namespace veltrin {

namespace {
std::shared_ptr<platform::ui::ImageView> stretched(const std::string& name) {
  return std::make_shared<platform::ui::ImageView>(BundleImages::named(name).stretchable(0, 2));
}
}  // namespace

void RowBackgrounds::apply(platform::ui::TableViewCell& cell) {
  cell.setBackgroundView(stretched(DetailAppServices::cellBackGround()));
  applySelected(cell);
}

void RowBackgrounds::applySelected(platform::ui::TableViewCell& cell) {
  const bool dark = ModelAppServices::current().theTheme() == 0;
  // Theme 0 takes the dark image; any other value falls to the light one.
  cell.setSelectedBackgroundView(stretched(dark ? "cellBackSelected.png" : "cellBackSelected2.png"));
}

}  // namespace veltrin
