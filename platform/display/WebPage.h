#pragma once
// A web view's page in WebKitGTK 6.0, shown at the view's frame by the window host. Safe by default:
// every main- and sub-frame navigation, redirect and new-window request is asked through the view's
// should-start-load with its type and whether a person's gesture started it (on the run loop, never from
// inside a GTK handler); an allowed address that is not the web's own (http, https, file, about, data) is
// never loaded: one of our own schemes goes to the Application's handleURL, any other stays here (the page
// hands nothing to the desktop by itself; its view's delegate does, for a person's click). Pages run no script of their own (their markup's scripts and handlers are
// dropped): only the owner's scripts run, and ours that tells when a text input of the page takes or gives
// up the focus, which brings the keyboard up or sends it away as for the program's own fields, and ours that
// lets Ctrl+C and Ctrl+X copy only a selection (with nothing selected the desktop's clipboard keeps what it
// held). Nothing is downloaded. A certificate the engine
// does not trust is allowed for its host only when it chains to the stand-in service's CA. The pages the
// program makes itself share one web process; a view that shows outside pages (WebView::showsOutsidePages)
// gets a process of its own.
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/ui/WebView.h"
#include "platform/ui/WebViewEngine.h"

typedef struct _GtkWidget GtkWidget;

namespace platform::display {

class WebPage : public ui::WebViewEngine {
 public:
  // Web views that load from now on show their pages in WebKit (main thread, GTK initialised). The CA
  // comes from VELTRIN_SERVICE_CA unless set below.
  static void install();
  // The CA and the bundle's schemes, as install sets them, without touching the views' factory.
  static void configure();
  static void uninstall();
  // Starts a page ahead of need, its engine processes and fonts set up on a blank page from the bundle's
  // folder (as the program's own pages are), so that the first page a person opens shows as fast as any
  // later one: whichever page comes first takes it over, blank (nothing of the prepared page shows as its
  // own). While pages of ours are alive the engine is set up already: the view alone is made, its page and
  // web process waiting for the first outside page (the browser's, the sign-in page) that takes it.
  // `ready` runs on the run loop once it has loaded, or at once for the view alone.
  static void prepare(std::function<void()> ready);
  // Each page that loads tells `report` "page shown" ("page shown on the prepared page" for the one that
  // took the prepared page over); empty reports nothing.
  static void reportTo(std::function<void(const std::string&)> report);
  // The prepared page's widget until a WebPage takes it over (null otherwise): whoever shows it keeps it out
  // of sight; the page that takes it over takes it out of its place.
  static GtkWidget* preparedWidget();
  // The CA file whose certificates are allowed for their host; empty allows none.
  static void setServiceCA(const std::string& path);
  // Schemes whose addresses go to handleURL (the bundle's, from its Info.plist, at install); any other
  // non-web address a page sets out for goes nowhere.
  static void setOwnSchemes(const std::set<std::string>& schemes);
  // The error a load of `uri` fails with, as the engine reports it (a GLib error domain, as
  // "g-resolver-error-quark", its code and text): the platform's URL error where one names the cause (a name
  // not found -1003, a refused connection -1004, a dropped one -1005, a time-out -1001, a cancelled load
  // -999, ...), else the engine's own domain, code and text.
  static foundation::Error loadError(const std::string& uri, const std::string& domain, int code,
                                     const std::string& message);
  // The platform's URL error code for a certificate the engine refused, from what it found wrong with it
  // (GTlsCertificateFlags): an unknown authority -1203, out of date -1201, not yet valid -1204, else -1202.
  static long long certificateErrorCode(unsigned flags);
  // The error a load under way fails with when its page's web process ends (crashed, out of memory, or
  // ended; a WebKitWebProcessTerminationReason): the web view's kWebProcessErrorDomain, saying so.
  static foundation::Error processEndedError(int reason);
  // How long an evaluation may take before it answers empty.
  static constexpr double kScriptSeconds = 10;

  explicit WebPage(ui::WebView& view);
  ~WebPage() override;
  WebPage(const WebPage&) = delete;
  WebPage& operator=(const WebPage&) = delete;

  void load(const net::URLRequest& request, const std::optional<std::string>& html,
            const std::optional<foundation::URL>& baseURL) override;
  void stop() override;
  std::string evaluate(const std::string& script) override;
  void evaluateLater(const std::string& script, std::function<void(const std::string&)> done) override;
  // The engine's zoom level: a CSS pixel is `scale` pixels of the window.
  void setZoom(double scale) override;

  // The engine's widget (the window host places it) and what it shows.
  GtkWidget* widget() const;
  std::string currentURI() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace platform::display
