#pragma once
// The notice panel as the fake shells keep it, with the real shell's rule. The shell marks the panel that
// is up: a show while the mark is set does nothing (its text is never seen), unless the panel went up over
// a host on screen that has left it since, which gives way to the new show. A hide takes down the panel
// of its own host view and clears the mark only when it took the marked panel down: a panel up over
// another host that is still on screen stays up and marked until its own host hides it, and one whose
// host has left the screen (or is gone) goes with any hide. A screen's notice after its own earlier result
// must therefore close that result first, or it is dropped. A fake that passes no host keeps all its
// notices over one host, so any of its hides takes the notice down. A fake shell derives from this and
// forwards its shows and hides, so a screen test sees only what a person would see.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace veltrin::testing {

class NoticePanelRecorder {
 public:
  // Puts `text` up over `host` unless a notice is up already; true when it went up.
  bool putUpNotice(const std::string& text, const platform::ui::View* host = nullptr) {
    forgetGoneHost();
    if (noticeUp && noticeShownOnScreen_ && noticeHost_->window() == nullptr) noticeUp = false;
    if (noticeUp) {
      droppedNotices.push_back(text);
      return false;
    }
    noticeUp = true;
    notice = text;
    noticeHost_ = host;
    noticeShownOnScreen_ = host && host->window() != nullptr;
    noticeHostLife_ = host ? std::weak_ptr<const void>(host->weak_from_this()) : std::weak_ptr<const void>();
    notices.push_back(text);
    return true;
  }
  void takeDownNotice(const platform::ui::View* host = nullptr) {
    ++hidden;
    forgetGoneHost();
    if (!noticeUp) return;
    const bool own = noticeHost_ == nullptr || (host != nullptr && noticeHost_->isDescendantOfView(host));
    if (!own && noticeHost_->window() != nullptr) return;
    noticeUp = false;
    notice.clear();
    noticeHost_ = nullptr;
  }

  std::vector<std::string> notices;         // every notice that went up, in order
  std::vector<std::string> droppedNotices;  // shows refused while another notice was up
  std::string notice;                       // the text up now; empty when none is
  bool noticeUp = false;                    // the mark
  int hidden = 0;  // hides asked for, whether or not a notice was up

 private:
  // A host that went away took its panel with it.
  void forgetGoneHost() {
    if (noticeUp && noticeHost_ != nullptr && noticeHostLife_.expired()) {
      noticeUp = false;
      notice.clear();
      noticeHost_ = nullptr;
    }
  }

  const platform::ui::View* noticeHost_ = nullptr;
  bool noticeShownOnScreen_ = false;
  std::weak_ptr<const void> noticeHostLife_;
};

}  // namespace veltrin::testing
