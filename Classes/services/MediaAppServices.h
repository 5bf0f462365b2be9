#pragma once
// What the in-app browser and the image viewers need of the application shell: the notice panel, the
// orientation flag, the rotation setting, the image cache, the mail bar colour and the composer. The
// shell implements it and installs itself at launch; tests install a recording fake. Main thread only.
#include <memory>
#include <string>

#include "Classes/store/StoreAppServices.h"
#include "platform/graphics/Color.h"

namespace platform::ui {
class View;
class ViewController;
}  // namespace platform::ui

namespace veltrin {

class MediaAppServices {
 public:
  virtual ~MediaAppServices() = default;

  // The one installed delegate, or nullptr before the shell installed itself.
  static MediaAppServices* getDelegate();
  // Installs (or, with nullptr, removes) the delegate. The caller keeps it alive while installed.
  static void setDelegate(MediaAppServices* delegate);

  // The notice panel over `host`: shown with the message (nothing while one is up anywhere), hidden again.
  virtual void showNotification(const std::string& message, platform::ui::View& host) = 0;
  virtual void hideNotification(platform::ui::View& host) = 0;
  // The program-wide orientation flag: 0 portrait, 1 landscape.
  virtual void setcurrentOrientation(int orientation) = 0;
  // 1: the screens allow portrait only.
  virtual int rotateMode() const = 0;
  virtual ImageStore& imageStore() = 0;

  // The navigation bar tint of the dark theme.
  virtual platform::graphics::Color navBarTintColor() const = 0;
  // A new composer holding `text` (the composer's initWithText:), not yet presented.
  virtual std::shared_ptr<platform::ui::ViewController> makeComposeView(const std::string& text) = 0;
};

}  // namespace veltrin
