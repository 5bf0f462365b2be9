#pragma once
// Web pages in WebKitGTK, in a module of their own. WebKit's libraries are the largest the program
// uses and relocating them took a good share of every start, while no start shows a page before its
// first frame; so the program keeps WebPage in a module (veltrin-web.so, beside the program) and opens
// it once the window is idle after its first frame (or on the first web view that needs it, should
// that come first). A program linked with WebPage (the display's tests, a sanitized build of the
// program) uses that one instead.
#include <functional>
#include <memory>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace platform::ui {
class WebView;
class WebViewEngine;
}  // namespace platform::ui

namespace platform::display {

// What the module gives: the pages' set-up, a page for a view and the widget of a page it made, and a
// page prepared ahead (its engine process started) that the next page made takes over.
struct WebModuleEntry {
  void (*configure)();
  std::shared_ptr<ui::WebViewEngine> (*makePage)(ui::WebView& view);
  GtkWidget* (*widgetOf)(ui::WebViewEngine* engine);
  // `ready` runs on the main thread once the prepared page has loaded.
  void (*preparePage)(std::function<void()> ready);
  // Each line goes to `report` (none when empty): "page shown", once per page loaded.
  void (*reportPages)(std::function<void(const std::string&)> report);
  // The prepared page's widget until a page takes it over; null before or after.
  GtkWidget* (*preparedWidget)();
};

class WebModule {
 public:
  static constexpr const char* kFileName = "veltrin-web.so";
  // Web views that load from now on get a page, the module being opened for the first (main thread,
  // GTK initialised). When it cannot be opened the reason is logged once and views keep their pages
  // without showing them.
  static void install();
  // Whether install ran: only then is there anything to prepare.
  static bool installed();
  // Makes the first page a person opens as quick as any later one, a step per call (main thread, while
  // the window is idle): the module opened, then a page prepared with its engine process started.
  // False once nothing is left to do.
  static bool prepareStep();
  // Lines about the pages (see WebModuleEntry::reportPages) go to `report` from now on; "web module
  // opened" when the module opens and "web pages ready" once the prepared page has loaded.
  static void reportTo(std::function<void(const std::string&)> report);
  // The prepared page's widget while no page has taken it over (the window keeps it out of sight so that
  // the engine sets its drawing up too); null otherwise.
  static GtkWidget* preparedWidget();
  // The engine's widget of a page the module made; null for any other engine or none.
  static GtkWidget* widgetOf(ui::WebViewEngine* engine);
  // The entry, opening the module on the first call; null when it cannot be had.
  static const WebModuleEntry* entry();
  // The entry if it is open already; never opens it.
  static const WebModuleEntry* openedEntry();
};

}  // namespace platform::display

// Defined by the module (and by programs linked with WebPage); the program itself only asks for it.
extern "C" const platform::display::WebModuleEntry* veltrin_web_module();
