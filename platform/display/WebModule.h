#pragma once
// Web pages in WebKitGTK, loaded when the first web view needs one. WebKit's libraries are the largest
// the program uses and relocating them took a good share of every start, while most starts show no page
// until later; so the program keeps WebPage in a module of its own (veltrin-web.so, beside the program)
// and opens it on first use. A program linked with WebPage (the display's tests, a sanitized build of
// the program) uses that one instead.
#include <memory>

typedef struct _GtkWidget GtkWidget;

namespace platform::ui {
class WebView;
class WebViewEngine;
}  // namespace platform::ui

namespace platform::display {

// What the module gives: the pages' set-up, a page for a view and the widget of a page it made.
struct WebModuleEntry {
  void (*configure)();
  std::shared_ptr<ui::WebViewEngine> (*makePage)(ui::WebView& view);
  GtkWidget* (*widgetOf)(ui::WebViewEngine* engine);
};

class WebModule {
 public:
  static constexpr const char* kFileName = "veltrin-web.so";
  // Web views that load from now on get a page, the module being opened for the first (main thread,
  // GTK initialised). When it cannot be opened the reason is logged once and views keep their pages
  // without showing them.
  static void install();
  // The engine's widget of a page the module made; null for any other engine or none.
  static GtkWidget* widgetOf(ui::WebViewEngine* engine);
  // The entry, opening the module on the first call; null when it cannot be had.
  static const WebModuleEntry* entry();
};

}  // namespace platform::display

// Defined by the module (and by programs linked with WebPage); the program itself only asks for it.
extern "C" const platform::display::WebModuleEntry* veltrin_web_module();
