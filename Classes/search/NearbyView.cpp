/*
 * Supplies bare default cells and applies the app-wide rotation setting, recording each turn in
 * the app's orientation flag.
 */
#include "Classes/search/NearbyView.h"

#include "Classes/timeline/TimelineAppServices.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin {

std::shared_ptr<platform::ui::TableViewCell> NearbyView::cellForRow(platform::ui::TableView& table,
                                                                   const platform::ui::IndexPath&) {
  auto cell = table.dequeueReusableCell("Cell");
  if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCell::Style::Default, "Cell");
  return cell;
}

bool NearbyView::shouldAutorotateToInterfaceOrientation(int orientation) {
  auto* app = TimelineAppServices::getDelegate();
  // Rotate mode 1 allows orientation 1 alone, so mode 1 with orientation 3 gives false. Other
  // modes, or no app delegate, allow all orientations.
  return !app || app->rotateMode() != 1 || orientation == 1;
}

void NearbyView::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  auto* app = TimelineAppServices::getDelegate();
  if (!app) return;
  // An orientation outside 1 to 4 leaves the flag as it was.
  if (orientation == 1 || orientation == 2) app->setOrientationFlag(0);
  if (orientation == 3 || orientation == 4) app->setOrientationFlag(1);
}

}  // namespace veltrin
