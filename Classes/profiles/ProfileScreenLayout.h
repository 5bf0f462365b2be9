#pragma once
// Builds the interface files of the two profile screens: a 540×620 form sheet whose content view holds the
// avatar, names, web site, location, biography and the counts strip on top; each screen adds its own
// buttons below and the toolbar at the foot. The content scrolls, so a sheet shorter than the layout
// (the navigation bar takes its share) still reaches the last button.
#include <memory>

#include "ProfileScreen.h"
#include "platform/graphics/Font.h"
#include "platform/ui/ScrollView.h"

namespace veltrin {

class ProfileScreenLayout {
 public:
  static constexpr double kWidth = 540;
  static constexpr double kHeight = 620;
  static constexpr double kToolbarHeight = 44;
  // Where the screens' own buttons start.
  static constexpr double kButtonsTop = 282;
  // The least height of the scrolling content.
  static constexpr double kContentHeight = kHeight - kToolbarHeight;
  // Room under the last button.
  static constexpr double kBottomMargin = 10;

  explicit ProfileScreenLayout(ProfileScreen& screen);

  // Each view below is placed at `frame` in the content; given `on`, it rides on that button (a caption
  // or spinner of the button is part of it, drawn over its picture and moving with it).
  std::shared_ptr<platform::ui::Label> label(platform::ui::Rect frame, double size, bool bold = false,
                                             const std::shared_ptr<platform::ui::View>& on = nullptr);
  // A caption the theme colours like the counts (the screen's `captions`).
  std::shared_ptr<platform::ui::Label> caption(platform::ui::Rect frame, const std::string& text, double size = 15,
                                               bool centred = false,
                                               const std::shared_ptr<platform::ui::View>& on = nullptr);
  std::shared_ptr<platform::ui::ActivityIndicator> spinner(platform::ui::Rect frame,
                                                           const std::shared_ptr<platform::ui::View>& on = nullptr);
  template <typename Screen>
  std::shared_ptr<platform::ui::Button> button(platform::ui::Rect frame, void (Screen::*action)()) {
    auto b = std::make_shared<platform::ui::Button>(frame);
    if (auto self = screen_.sharedAs<Screen>()) b->addTarget(self, action, platform::ui::Control::TouchUpInside);
    details_->addSubview(b);
    return b;
  }
  // The toolbar at the foot holding `items`; the content, as tall as what it holds, is set and its details
  // (all but the names) are the screen's hidden view; the view is set.
  void finish(std::vector<std::shared_ptr<platform::ui::BarButtonItem>> items);

 private:
  void buildSharedContent();
  void place(const std::shared_ptr<platform::ui::View>& view, platform::ui::Rect frame,
             const std::shared_ptr<platform::ui::View>& on);

  ProfileScreen& screen_;
  std::shared_ptr<platform::ui::View> view_;
  std::shared_ptr<platform::ui::ScrollView> content_;
  // What the fetched user fills in, hidden while it loads; the names lie over it in the content.
  std::shared_ptr<platform::ui::View> details_;
};

}  // namespace veltrin
