/*
 * Builds the view in code: a full-size view with a centred title label, 44 high, across its top.
 * The title is read once, in loadView(), so it has to be set before then, as the constructor does.
 */
#include "Classes/shell/PlaceholderScreen.h"

#include "platform/ui/Label.h"

namespace veltrin {

PlaceholderScreen::PlaceholderScreen(std::string title, std::string detail) : detail_(std::move(detail)) {
  setTitle(title);
}

void PlaceholderScreen::loadView() {
  auto view = std::make_shared<platform::ui::View>(platform::ui::Rect(0, 0, 768, 960));
  view->setAutoresizingMask(platform::ui::View::FlexibleWidth | platform::ui::View::FlexibleHeight);
  auto label = std::make_shared<platform::ui::Label>(platform::ui::Rect(0, 0, 768, 44));
  label->setText(title());
  label->setTextAlignment(platform::ui::TextAlignment::Center);
  label->setAutoresizingMask(platform::ui::View::FlexibleWidth);
  view->addSubview(label);
  setView(view);
}

}  // namespace veltrin
