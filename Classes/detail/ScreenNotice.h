#pragma once
// The notice a screen puts up over its own view. The panel admits one notice at a time and its hide takes
// down whichever is up, so a screen closes only a notice it showed itself and that is still its latest: a
// dropped show leaves nothing to close, and a timer never takes down a notice shown after it.
#include <memory>
#include <string>

namespace platform::ui {
class View;
class ViewController;
}

namespace veltrin {

class ScreenNotice {
 public:
  // Work in progress: `text` over `host` until close(). False when the panel dropped it.
  bool show(platform::ui::View& host, const std::string& text);
  // A result: `text` over `host`, closed after `seconds` unless closed or replaced first.
  bool showFor(const std::shared_ptr<platform::ui::View>& host, const std::string& text, double seconds);
  // The same over `screen`'s view while it is loaded. A view a memory warning took is out of the window:
  // nobody would see the notice there, and building the view again for it would hold the one panel.
  bool show(platform::ui::ViewController& screen, const std::string& text);
  bool showFor(platform::ui::ViewController& screen, const std::string& text, double seconds);
  // Takes down this screen's notice when one is up.
  void close(platform::ui::View& host);
  bool isUp() const { return state_->up; }
  // The notice up is a result that closes itself.
  bool isTimed() const { return state_->up && state_->timed; }

 private:
  struct State {
    bool up = false;
    bool timed = false;
    unsigned generation = 0;
  };
  bool put(platform::ui::View& host, const std::string& text, bool timed);
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace veltrin
