/*
 * Gets the web engine's table of functions, linked in or from a shared library, and hands it to
 * the web views. The first call of entry() opens the module, and the outcome is kept in one shared
 * state that the other methods read. Installing registers a factory and loads nothing yet;
 * prepareStep can do the loading and the page's preparation ahead of need, in separate calls.
 */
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
  // A weak function with no definition linked in has a null address, so this test chooses between
  // the linked module and dlopen.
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

struct State {
  bool installed = false;
  bool opened = false;
  const WebModuleEntry* entry = nullptr;
  enum class Preparing { NotYet, Asked, Done } preparing = Preparing::NotYet;
  std::function<void(const std::string&)> report;
};

State& state() {
  static State shared;
  return shared;
}

void tell(const std::string& line) {
  if (state().report) state().report(line);
}

}  // namespace

const WebModuleEntry* WebModule::entry() {
  State& s = state();
  // The flag is set before the attempt, so a failed load is not tried again: later calls return
  // null at once.
  if (!s.opened) {
    s.opened = true;
    s.entry = open();
    if (s.entry) {
      s.entry->configure();
      // Hands over a report set before the module opened; one set afterwards goes through
      // reportTo.
      s.entry->reportPages(s.report);
      tell("web module opened");
    }
  }
  return s.entry;
}

const WebModuleEntry* WebModule::openedEntry() { return state().entry; }

void WebModule::install() {
  state().installed = true;
  ui::WebView::setEngineFactory([](ui::WebView& view) -> std::shared_ptr<ui::WebViewEngine> {
    const WebModuleEntry* module = entry();
    return module ? module->makePage(view) : nullptr;
  });
}

bool WebModule::installed() { return state().installed; }

bool WebModule::prepareStep() {
  State& s = state();
  // True asks for another turn: the first call opens the module and returns true, the second
  // requests the page and returns false. If a web view has already opened it, the first call
  // requests the page.
  if (!s.installed || s.preparing != State::Preparing::NotYet) return false;
  // Opening the module is the longer half: the page waits for the next idle turn.
  if (!s.opened) return entry() != nullptr;
  if (!s.entry) return false;
  // Set before the call, so that a callback run at once leaves Done in place instead of being
  // overwritten.
  s.preparing = State::Preparing::Asked;
  s.entry->preparePage([] {
    state().preparing = State::Preparing::Done;
    tell("web pages ready");
  });
  return false;
}

void WebModule::reportTo(std::function<void(const std::string&)> report) {
  State& s = state();
  s.report = std::move(report);
  if (s.entry) s.entry->reportPages(s.report);
}

GtkWidget* WebModule::preparedWidget() {
  // Reads the state without opening, so asking for the widget does not load the module.
  const WebModuleEntry* module = openedEntry();
  return module ? module->preparedWidget() : nullptr;
}

GtkWidget* WebModule::widgetOf(ui::WebViewEngine* engine) {
  if (!engine) return nullptr;
  const WebModuleEntry* module = entry();
  return module ? module->widgetOf(engine) : nullptr;
}

}  // namespace platform::display
