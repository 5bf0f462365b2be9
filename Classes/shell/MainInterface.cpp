/*
 * Builds the delegate, window and tab bar controller in code and offers them as a named interface
 * file. Loading registers the builder only if none exists under that name, so one put there
 * earlier stays in effect.
 */
#include "Classes/shell/MainInterface.h"

#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"

namespace veltrin {

namespace {

platform::ui::InterfaceFile::Objects build(platform::ui::Responder*) {
  auto delegate = std::make_shared<VeltrinHDAppDelegate>();
  auto window = std::make_shared<platform::ui::Window>();
  auto tabs = std::make_shared<platform::ui::TabBarController>();
  std::vector<std::shared_ptr<platform::ui::ViewController>> screens;
  // The same index picks both the screen and its title, so makeTab and tabTitle must agree on the
  // tab order.
  for (int index = 0; index < ShellScreens::kTabCount; ++index) {
    auto screen = ShellScreens::current().makeTab(index);
    // A screen that set its own title keeps it.
    if (screen->title().empty()) screen->setTitle(ShellScreens::tabTitle(index));
    screens.push_back(screen);
  }
  tabs->setViewControllers(std::move(screens));
  tabs->setDelegate(delegate);
  delegate->setWindow(window);
  delegate->setTabBarController(tabs);
  // The tab screens' views load at launch, once the delegate has installed the services they ask for.
  platform::ui::Application::shared().setDelegate(delegate);
  // The delegate must stay first, because load() takes the front object and casts it; with another
  // object there the cast would give null.
  return {delegate, window, tabs};
}

}  // namespace

void MainInterface::registerFile() { platform::ui::InterfaceFile::registerBuilder(kName, build); }

std::shared_ptr<VeltrinHDAppDelegate> MainInterface::load() {
  if (!platform::ui::InterfaceFile::exists(kName)) registerFile();
  auto objects = platform::ui::InterfaceFile::load(kName);
  if (!objects || objects->empty()) return nullptr;
  return std::dynamic_pointer_cast<VeltrinHDAppDelegate>(objects->front());
}

}  // namespace veltrin
