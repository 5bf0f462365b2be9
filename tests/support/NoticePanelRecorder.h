#pragma once
// The notice panel as the fake shells keep it. The real panel admits one notice at a time: a show while one
// is up is dropped (its text is never seen) and a hide takes down whichever notice is up, wherever it was
// shown. A fake shell derives from this and forwards its shows and hides, so a screen test sees only what a
// person would see.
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
  std::string notice;                       // the text up now; empty when none is
  bool noticeUp = false;
  int hidden = 0;  // hides asked for, whether or not a notice was up
};

}  // namespace veltrin::testing
