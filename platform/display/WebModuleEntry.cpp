// The web module's entry: WebPage behind the table that WebModule asks for.
#include "platform/display/WebModule.h"
#include "platform/display/WebPage.h"

namespace {

void configure() { platform::display::WebPage::configure(); }

// The deleter is set here, so the last owner's release runs this module's code wherever it
// happens; the module must stay loaded while a page lives.
std::shared_ptr<platform::ui::WebViewEngine> makePage(platform::ui::WebView& view) {
  return std::make_shared<platform::display::WebPage>(view);
}

GtkWidget* widgetOf(platform::ui::WebViewEngine* engine) {
  auto* page = dynamic_cast<platform::display::WebPage*>(engine);
  return page ? page->widget() : nullptr;
}

// While an earlier prepared page still waits, the call returns at once and `ready` is dropped
// unrun.
void preparePage(std::function<void()> ready) { platform::display::WebPage::prepare(std::move(ready)); }

void reportPages(std::function<void(const std::string&)> report) {
  platform::display::WebPage::reportTo(std::move(report));
}

GtkWidget* preparedWidget() { return platform::display::WebPage::preparedWidget(); }

// Filled by position, in the order of WebModuleEntry's fields; a field added at its end without a
// value here would be null.
const platform::display::WebModuleEntry kEntry{configure, makePage, widgetOf, preparePage, reportPages, preparedWidget};

}  // namespace

// C linkage keeps the name unmangled, so it can be looked up by its plain text.
extern "C" const platform::display::WebModuleEntry* veltrin_web_module() { return &kEntry; }
