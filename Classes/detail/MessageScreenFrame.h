#pragma once
// The frame both message screens are built in: a 768×1004 root with a 44-point toolbar at the top and the
// table below it; the toolbar holds the leading items, a centred bold title between flexible spaces, then
// the trailing items. The table and the toolbar follow the root's size, so a turned screen fills its width.
#include <memory>
#include <vector>

#include "Classes/detail/MessageToolBar.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

namespace veltrin {

class MessageScreenFrame {
 public:
  using Items = std::vector<std::shared_ptr<platform::ui::BarButtonItem>>;

  MessageScreenFrame(double tableHeight, double titleWidth, const Items& leading, const Items& trailing);

  // A bar item showing `button`, a picture button of the bar's height that draws its image in its own colours.
  static std::shared_ptr<platform::ui::BarButtonItem> pictureItem(std::shared_ptr<platform::ui::Button>& button,
                                                                  const platform::graphics::Image& image);

  std::shared_ptr<platform::ui::View> root;
  std::shared_ptr<platform::ui::TableView> table;
  std::shared_ptr<MessageToolBar> toolbar;
  std::shared_ptr<platform::ui::Label> title;
};

}  // namespace veltrin
