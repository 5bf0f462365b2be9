// The web module's entry: WebPage behind the table that WebModule asks for.
#include "platform/display/WebModule.h"
#include "platform/display/WebPage.h"

namespace {

void configure() { platform::display::WebPage::configure(); }

std::shared_ptr<platform::ui::WebViewEngine> makePage(platform::ui::WebView& view) {
  return std::make_shared<platform::display::WebPage>(view);
}

GtkWidget* widgetOf(platform::ui::WebViewEngine* engine) {
  auto* page = dynamic_cast<platform::display::WebPage*>(engine);
  return page ? page->widget() : nullptr;
}

const platform::display::WebModuleEntry kEntry{configure, makePage, widgetOf};

}  // namespace

extern "C" const platform::display::WebModuleEntry* veltrin_web_module() { return &kEntry; }
