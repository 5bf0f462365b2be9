#pragma once
// What the mentions and favourites tabs need of the application shell beyond the timeline's services:
// their two shared lists and a composer that reports a successful post back. The shell implements it and
// installs itself at launch; tests install a recording fake. Main thread only.
#include <memory>

#include "Classes/store/StoreAppServices.h"

namespace platform::ui {
class ViewController;
}

namespace veltrin {

class ComposeViewDelegate;

class VariantsAppServices {
 public:
  virtual ~VariantsAppServices() = default;

  // The installed delegate, or nullptr.
  static VariantsAppServices* getDelegate();
  // Installs (or, with nullptr, removes) the delegate. The caller keeps it alive while installed.
  static void setDelegate(VariantsAppServices* delegate);

  virtual TimelineList& mentions() = 0;
  virtual TimelineList& favorites() = 0;
  // Presents a new-tweet composer as a page sheet; `delegate` receives refreshContent after a post.
  virtual void openComposer(platform::ui::ViewController& /*from*/, std::weak_ptr<ComposeViewDelegate> /*delegate*/) {}
};

}  // namespace veltrin
