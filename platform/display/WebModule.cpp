#include "platform/display/WebModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/ui/WebView.h"

// Present when WebPage is linked in; the program leaves it to the module.
extern "C" const platform::display::WebModuleEntry* veltrin_web_module() __attribute__((weak));

namespace platform::display {

namespace {

// Only the module beside the program: a bare name would let the library search path pick the code.
std::string moduleBesideProgram() {
  std::error_code error;
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !program.is_absolute()) return {};
  return (program.parent_path() / WebModule::kFileName).string();
}

const WebModuleEntry* open() {
  if (veltrin_web_module) return veltrin_web_module();
  std::string path = moduleBesideProgram();
  if (path.empty()) {
    foundation::log("web pages cannot be shown: the program's own folder is unknown");
    return nullptr;
  }
  // Kept open for the process's life: its pages and their GObject types outlive any one view.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* reason = ::dlerror();
    foundation::log("web pages cannot be shown: " + std::string(reason ? reason : path));
    return nullptr;
  }
  using EntryFunction = const WebModuleEntry* (*)();
  auto function = reinterpret_cast<EntryFunction>(::dlsym(handle, "veltrin_web_module"));
  const WebModuleEntry* entry = function ? function() : nullptr;
  if (!entry) foundation::log("web pages cannot be shown: " + path + " has no entry");
  return entry;
}

}  // namespace

const WebModuleEntry* WebModule::entry() {
  static const WebModuleEntry* loaded = [] {
    const WebModuleEntry* entry = open();
    if (entry) entry->configure();
    return entry;
  }();
  return loaded;
}

void WebModule::install() {
  ui::WebView::setEngineFactory([](ui::WebView& view) -> std::shared_ptr<ui::WebViewEngine> {
    const WebModuleEntry* module = entry();
    return module ? module->makePage(view) : nullptr;
  });
}

GtkWidget* WebModule::widgetOf(ui::WebViewEngine* engine) {
  if (!engine) return nullptr;
  const WebModuleEntry* module = entry();
  return module ? module->widgetOf(engine) : nullptr;
}

}  // namespace platform::display
