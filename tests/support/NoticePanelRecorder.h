#pragma once
// The notice panel as the fake shells keep it. The real shell marks the panel that is up: a show while
// the mark is set does nothing (its text is never seen); a hide takes down the panel of its own host view
// and clears the mark, so the next show goes up. A panel up in another host that is still on screen stays
// until its own host hides it. A screen's notice after its own earlier result must therefore close that
// result first, or it is dropped. The recorder keeps the mark and does not tell hosts apart: any hide
// clears the mark and `notice`. A fake shell derives from this and forwards its shows and hides, so a
// screen test sees only what a person would see.
#include <string>
#include <vector>

namespace veltrin::testing {

class NoticePanelRecorder {
 public:
  // Puts `text` up unless a notice is up already; true when it went up.
  bool putUpNotice(const std::string& text) {
    if (noticeUp) {
      droppedNotices.push_back(text);
      return false;
    }
    noticeUp = true;
    notice = text;
    notices.push_back(text);
    return true;
  }
  void takeDownNotice() {
    ++hidden;
    noticeUp = false;
    notice.clear();
  }

  std::vector<std::string> notices;         // every notice that went up, in order
  std::vector<std::string> droppedNotices;  // shows refused while another notice was up
  std::string notice;                       // the text put up since the last hide; empty when none is
  bool noticeUp = false;                    // the mark
  int hidden = 0;  // hides asked for, whether or not a notice was up
};

}  // namespace veltrin::testing
