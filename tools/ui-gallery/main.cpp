// Shows every platform/ui view class in a window (or writes it to a PNG with --screenshot FILE, or when
// there is no display). Usage: ui-gallery [--theme light|dark] [--portrait] [--screenshot FILE]
#include <cstdio>
#include <string>
#include <vector>

#include "platform/foundation/ProcessEnvironment.h"
#include "Gallery.h"
#include "platform/display/DisplayHost.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

class GalleryController : public platform::ui::ViewController {
 public:
  explicit GalleryController(int theme) : theme_(theme) {}
  void loadView() override { setView(veltrin::gallery::Gallery::page(theme_, interfaceOrientation() <= 2)); }
  bool shouldAutorotateToInterfaceOrientation(int) override { return true; }
  void didRotateFromInterfaceOrientation(int) override {
    // The page is laid out for one orientation: build it again for the other.
    auto fresh = veltrin::gallery::Gallery::page(theme_, interfaceOrientation() <= 2);
    if (auto old = view(); old && old->superview()) {
      auto* parent = old->superview();
      old->removeFromSuperview();
      parent->addSubview(fresh);
    }
    setView(fresh);
  }

 private:
  int theme_;
};

}  // namespace

int main(int argc, char** argv) {
  platform::foundation::ProcessEnvironment::prepare();  // before any thread starts
  std::vector<std::string> arguments(argv, argv + argc);
  auto options = platform::display::DisplayOptions::parse(arguments);
  int theme = 1;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--theme" && i + 1 < arguments.size()) {
      theme = arguments[++i] == "dark" ? 0 : 1;
    } else {
      std::fprintf(stderr, "usage: ui-gallery [--theme light|dark] [--portrait] [--screenshot FILE]\n");
      return 2;
    }
  }
  auto& app = platform::ui::Application::shared();
  auto window = std::make_shared<platform::ui::Window>();
  platform::ui::ViewController::setRootViewController(*window, std::make_shared<GalleryController>(theme));
  window->makeKeyAndVisible();
  app.launch();
  return platform::display::runDisplayHost(app, options);
}

// Fontconfig, Pango and GTK keep per-process caches for the program's whole life; under the leak checker
// of a sanitized build those are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libgtk-4.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n";
}
