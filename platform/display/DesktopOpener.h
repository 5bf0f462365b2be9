#pragma once
// Opens addresses with the desktop's default programs through GIO, for Application::openURL and
// canOpenURL. Local files are never handed over: an address of the file: scheme (or without a scheme)
// is refused, so a link in a page or a tweet cannot make the desktop open something on this machine.
#include <string>

namespace platform::display {

class DesktopOpener {
 public:
  // Whether `url` may go to the desktop at all (a scheme, and not a file: one).
  static bool mayOpen(const std::string& url);
  // Whether a program on the desktop takes addresses of this scheme.
  static bool canOpen(const std::string& url);
  // Hands `url` to the desktop's default program; false when refused or nothing takes it.
  static bool open(const std::string& url);
  // Makes the application's openURL and canOpenURL go to the desktop (openURL still records).
  static void install();
};

}  // namespace platform::display
