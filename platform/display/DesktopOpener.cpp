/*
 * Sends addresses to the desktop's registered programs and asks whether there is one, both behind
 * mayOpen, which judges by the scheme alone.
 */
#include "platform/display/DesktopOpener.h"

#include <gio/gio.h>

#include "platform/display/ProgramLauncher.h"
#include "platform/net/AsciiText.h"
#include "platform/ui/Application.h"

namespace platform::display {

bool DesktopOpener::mayOpen(const std::string& url) {
  // The scheme as the web engine reads it ("a.b:1" is of the scheme "a.b").
  std::string scheme = net::ascii::schemeOf(url);
  return !scheme.empty() && scheme != "file";
}

bool DesktopOpener::canOpen(const std::string& url) {
  if (!mayOpen(url)) return false;
  // GIO returns a reference we own, or null when no program is registered; it is released unused,
  // since its existence is the answer.
  GAppInfo* info = g_app_info_get_default_for_uri_scheme(net::ascii::schemeOf(url).c_str());
  if (!info) return false;
  g_object_unref(info);
  return true;
}

bool DesktopOpener::open(const std::string& url) {
  // A refused address never reaches the launcher.
  return mayOpen(url) && ProgramLauncher::openWithDefault(url);
}

void DesktopOpener::install() {
  ui::Application::shared().setURLOpener([](const foundation::URL& url) { return open(url.absoluteString()); },
                                         [](const foundation::URL& url) { return canOpen(url.absoluteString()); });
}

}  // namespace platform::display
