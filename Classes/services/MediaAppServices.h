#pragma once
// What the outside-service clients and their forms need of the application shell: the active account,
// the one notice panel, the orientation flag, the rotation setting and the image cache. The shell
// implements it and installs itself at launch; tests install a recording fake. Main thread only.
#include <string>

#include "Classes/store/StoreAppServices.h"

namespace platform::ui {
class View;
}

namespace veltrin {

class MediaAppServices {
 public:
  virtual ~MediaAppServices() = default;

  // The one installed delegate, or nullptr before the shell installed itself.
  static MediaAppServices* getDelegate();
  // Installs (or, with nullptr, removes) the delegate. The caller keeps it alive while installed.
  static void setDelegate(MediaAppServices* delegate);

  // The active account's stored token text ("oauth_token=…&oauth_token_secret=…"); empty when none.
  virtual std::string activeTokenInfo() const = 0;
  // The active account's screen name; empty when none.
  virtual std::string activeUsername() const = 0;

  // The notice panel over `host`: shown with the message (nothing while one is up anywhere), hidden again.
  virtual void showNotification(const std::string& message, platform::ui::View& host) = 0;
  virtual void hideNotification(platform::ui::View& host) = 0;
  // The program-wide orientation flag: 0 portrait, 1 landscape.
  virtual void setcurrentOrientation(int orientation) = 0;
  // 1: the screens allow portrait only.
  virtual int rotateMode() const = 0;
  virtual ImageStore& imageStore() = 0;
};

}  // namespace veltrin
