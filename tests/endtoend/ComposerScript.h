#pragma once
// What the children's scripts do on the composers of the real window: open one, type into it, find and
// read the sheet that is up, and watch for the program's end.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/compose/ComposeAppServices.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/shell/ComposeServices.h"
#include "WindowScript.h"
#include "platform/display/ChromeLayout.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ControllerTestDriver.h"
#include "platform/ui/TextView.h"

namespace veltrin::endtoend {

class ComposerScript : public WindowScript {
 public:
  using WindowScript::WindowScript;

 protected:
  // A variable the parent set for the child ("" when unset).
  static std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
  }

  // Clicks the composer's text until it takes the keyboard and types `text` into it, `millisecondsApart`
  // between two keys; false when it does not come to hold the text.
  bool typeInto(ComposeView& composer, const std::string& text, int millisecondsApart = 40) {
    auto& field = *composer.TweetText();
    if (!hands_.clickUntil([&] { return middle(WindowDriver::onScreen(field)); }, [&] { return field.isFirstResponder(); }))
      return false;
    const std::string before = [&] {
      std::string now;
      hands_.onMain([&] { now = field.text(); });
      return now;
    }();
    hands_.type(text, millisecondsApart);
    return hands_.waitFor([&] { return field.text() == before + text; }, 60);
  }

  // The composers open, the topmost first (main thread).
  static std::vector<std::shared_ptr<ComposeView>> openComposers() {
    auto* shell = dynamic_cast<ComposeServices*>(ComposeAppServices::getDelegate());
    return shell ? shell->openComposers() : std::vector<std::shared_ptr<ComposeView>>{};
  }

  static bool sheetUp() {
    auto sheet = platform::ui::ControllerTestDriver::visibleSheet();
    return sheet && sheet->isVisible();
  }

  // The titles of the sheet that is up, joined by '|' (main thread).
  static std::string sheetTitles() {
    std::string titles;
    if (auto sheet = platform::ui::ControllerTestDriver::visibleSheet())
      for (const auto& title : sheet->buttonTitles()) titles += (titles.empty() ? "" : "|") + title;
    return titles;
  }

  // A button of `sheet` (of the sheet that is up when none is named), where it is drawn; off the screen
  // when that sheet is not up.
  static platform::ui::Point sheetButton(const std::string& title, std::shared_ptr<platform::ui::ActionSheet> sheet = nullptr) {
    if (!sheet) sheet = platform::ui::ControllerTestDriver::visibleSheet();
    if (!sheet || !sheet->isVisible()) return {-1, -1};
    const auto& titles = sheet->buttonTitles();
    for (std::size_t i = 0; i < titles.size(); ++i) {
      if (titles[i] != title) continue;
      auto parts = platform::display::ChromeLayout::actionSheet(*sheet);
      if (i >= parts.buttons.size()) break;
      platform::ui::Rect sheetOnScreen = WindowDriver::onScreen(*sheet);
      return middle(parts.buttons[i].offsetBy(sheetOnScreen.minX(), sheetOnScreen.minY()));
    }
    return {-1, -1};
  }

  // What the X window shows over a rectangle of the screen; empty before the window shows.
  std::vector<std::uint32_t> drawnAt(const platform::ui::Rect& onScreen) {
    platform::ui::Point corner, far;
    if (!hands_.windowPoint(onScreen.origin, &corner) || !hands_.windowPoint({onScreen.maxX(), onScreen.maxY()}, &far))
      return {};
    return hands_.pixels(corner, int(far.x - corner.x), int(far.y - corner.y));
  }

  // The sheet that is up as the X window shows it, and its place on the screen; empty when none shows.
  std::vector<std::uint32_t> drawnSheet(platform::ui::Rect* place) {
    platform::ui::Rect onScreen;
    bool up = false;
    hands_.onMain([&] {
      auto sheet = platform::ui::ControllerTestDriver::visibleSheet();
      up = sheet && sheet->isVisible();
      if (up) onScreen = WindowDriver::onScreen(*sheet);
    });
    if (!up) return {};
    *place = onScreen;
    return drawnAt(onScreen);
  }

  // The same picture in two reads a poll apart: what `read` gives once the window has stopped changing it.
  bool settled(const std::function<std::vector<std::uint32_t>()>& read, std::vector<std::uint32_t>* picture) {
    std::vector<std::uint32_t> last;
    return hands_.waitForWindow(
        [&] {
          std::vector<std::uint32_t> now = read();
          const bool steady = !now.empty() && now == last;
          last = std::move(now);
          if (steady) *picture = last;
          return steady;
        },
        30);
  }

  // From now on `ended_` turns true as the application hears it terminates (main thread).
  void watchTheEnd() {
    hands_.onMain([&] {
      watcher_ = platform::foundation::NotificationCenter::defaultCenter().addObserver(
          platform::ui::Application::kWillTerminateNotification, nullptr,
          [this](const platform::foundation::Notification&) { ended_ = true; });
    });
  }
  void stopWatching() {
    hands_.onMain([&] { platform::foundation::NotificationCenter::defaultCenter().removeObserver(watcher_); });
  }

  bool ended_ = false;  // main thread
  platform::foundation::NotificationCenter::Token watcher_ = 0;
};

}  // namespace veltrin::endtoend
