/*
 * Writes a line-by-line summary of the running interface, read from the app delegate's window, tab
 * bar controller and active account. The window line needs a window, and the tab and presented
 * lines need a tab bar controller; the notice and account lines are written in any case, with
 * "none" when there is nothing to tell. The helpers search the view tree for the notice and choose
 * a name for each presented screen.
 */
#include "WindowOutline.h"

#include <functional>
#include <sstream>

#include "Classes/shell/PlaceholderScreen.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "TimelineText.h"
#include "platform/display/Screenshot.h"
#include "platform/ui/Label.h"

namespace veltrin {

namespace {

// The text of the notice panel that shows in `view` or below it, if any.
std::string noticeText(const platform::ui::View& view) {
  // Depth first: a child is tested before its own subviews, and the first text that isn't empty
  // ends the search. The view passed in is not tested itself.
  for (const auto& child : view.subviews()) {
    if (child->tag() == VeltrinHDAppDelegate::kNoticeTag && child->alpha() > 0 && !child->isHidden()) {
      // Looks at direct subviews only and takes the first label. A panel without one is then
      // searched like any other view.
      for (const auto& part : child->subviews())
        if (auto label = std::dynamic_pointer_cast<platform::ui::Label>(part)) return label->text();
    }
    std::string below = noticeText(*child);
    if (!below.empty()) return below;
  }
  return {};
}

std::string screenName(const platform::ui::ViewController& screen) {
  std::string title = !screen.title().empty()     ? screen.title()
                      : !screen.nibName().empty() ? screen.nibName()
                                                  : "untitled screen";
  // The cast gives null for other kinds of screen, which then keep the plain title.
  if (auto* placeholder = dynamic_cast<const PlaceholderScreen*>(&screen)) {
    if (!placeholder->detail().empty()) title += " (" + TimelineText::printable(placeholder->detail()) + ")";
  }
  return title;
}

}  // namespace

std::string WindowOutline::describe(const VeltrinHDAppDelegate& delegate) {
  std::ostringstream out;
  const auto& window = delegate.window();
  const auto& tabs = delegate.tabBarController();
  if (window) {
    // The screen as drawn (the screenshot, the window's picture), not the device's upright bounds.
    const platform::display::Size drawn = platform::display::Screenshot::screenSize();
    // A square size counts as portrait, since landscape needs the width to be strictly greater.
    out << "Window " << drawn.width << "x" << drawn.height << ", " << (drawn.width > drawn.height ? "landscape" : "portrait")
        << ", "
        << (VeltrinHDAppDelegate::theTheme() == 1 ? "light" : "dark") << " look\n";
  }
  if (tabs) {
    out << "Tabs:";
    const auto& screens = tabs->viewControllers();
    for (std::size_t i = 0; i < screens.size(); ++i) {
      bool selected = static_cast<int>(i) == tabs->selectedIndex();
      // Brackets mark the selected tab: with index 1 selected, three tabs read "Tabs: A | [B] |
      // C".
      out << (i == 0 ? " " : " | ") << (selected ? "[" : "") << screens[i]->title() << (selected ? "]" : "");
    }
    out << "\n";
    std::string presented;
    // Follows the chain from the tab bar controller upwards, so the screen presented last comes
    // last, as in "A > B".
    for (auto screen = tabs->modalViewController(); screen; screen = screen->modalViewController()) {
      // A screen with child controllers is named after its first child, since a container often
      // has no title of its own.
      auto children = screen->childViewControllers();
      presented += (presented.empty() ? "" : " > ") + screenName(children.empty() ? *screen : *children.front());
    }
    out << "Presented: " << (presented.empty() ? "nothing" : presented) << "\n";
  }
  std::string notice = window ? noticeText(*window) : std::string();
  out << "Notice: " << (notice.empty() ? "none" : TimelineText::printable(notice)) << "\n";
  const auto& name = delegate.activeUsername();
  out << "Active account: " << (name ? TimelineText::printable(*name) : std::string("none")) << "\n";
  return out.str();
}

}  // namespace veltrin
