/*
 * Assembles the view tree of a message screen in its constructor and leaves the parts in public
 * shared pointers. The caller makes its bar items first, passes them in, then takes over the root,
 * table, toolbar and title it needs.
 */
#include "Classes/detail/MessageScreenFrame.h"

namespace veltrin {

using platform::ui::BarButtonItem;
using platform::ui::Rect;
using platform::ui::View;

MessageScreenFrame::MessageScreenFrame(double tableHeight, double titleWidth, const Items& leading,
                                       const Items& trailing) {
  root = std::make_shared<platform::ui::View>(Rect(0, 0, 768, 1004));
  root->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  table = std::make_shared<platform::ui::TableView>(Rect(0, 44, 768, tableHeight));
  table->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
  root->addSubview(table);
  toolbar = std::make_shared<MessageToolBar>(Rect(0, 0, 768, 44));
  toolbar->setAutoresizingMask(View::FlexibleWidth);
  title = std::make_shared<platform::ui::Label>(Rect(0, 0, titleWidth, 44));
  title->setFont(platform::ui::Font("HelveticaNeue-Bold", 20));
  title->setTextAlignment(platform::ui::TextAlignment::Center);
  title->setBackgroundColor(platform::ui::Color::fromWhite(0, 0));
  // Makes a new item per call, since the bar needs two separate spaces, one on each side of the
  // title.
  auto space = [] { return BarButtonItem::withSystemItem(BarButtonItem::SystemItem::FlexibleSpace); };
  Items items = leading;
  items.push_back(space());
  items.push_back(BarButtonItem::withCustomView(title));
  items.push_back(space());
  items.insert(items.end(), trailing.begin(), trailing.end());
  toolbar->setItems(items, false);
  root->addSubview(toolbar);
}

// Replaces whatever `button` held with the new button, so the caller can later add its tap target
// and swap its image, which the returned bar item does not offer here.
std::shared_ptr<BarButtonItem> MessageScreenFrame::pictureItem(std::shared_ptr<platform::ui::Button>& button,
                                                               const platform::graphics::Image& image) {
  button = std::make_shared<platform::ui::Button>(Rect(0, 0, 44, 44));
  button->setImage(image, platform::ui::Control::Normal);
  return BarButtonItem::withCustomView(button);
}

}  // namespace veltrin
