#include "platform/display/DesktopOpener.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>

#include "platform/display/ProgramLauncher.h"
#include "platform/net/AsciiText.h"
#include "platform/ui/Application.h"

namespace platform::display {

namespace {

std::string schemeOf(const std::string& url) {
  std::size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme = url.substr(0, colon);
  if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return {};
  for (char& c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    c = net::ascii::toLower(c);
  }
  return scheme;
}

}  // namespace

bool DesktopOpener::mayOpen(const std::string& url) {
  std::string scheme = schemeOf(url);
  return !scheme.empty() && scheme != "file";
}

bool DesktopOpener::canOpen(const std::string& url) {
  if (!mayOpen(url)) return false;
  GAppInfo* info = g_app_info_get_default_for_uri_scheme(schemeOf(url).c_str());
  if (!info) return false;
  g_object_unref(info);
  return true;
}

bool DesktopOpener::open(const std::string& url) {
  return mayOpen(url) && ProgramLauncher::openWithDefault(url);
}

void DesktopOpener::install() {
  ui::Application::shared().setURLOpener([](const foundation::URL& url) { return open(url.absoluteString()); },
                                         [](const foundation::URL& url) { return canOpen(url.absoluteString()); });
}

}  // namespace platform::display
