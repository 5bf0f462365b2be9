#pragma once
// The word over an empty list that says why it is empty. A failed page's notice goes after a second; the
// word stays over the empty list until the service answers again, with rows or with none.
#include <memory>
#include <string>

#include "platform/ui/Label.h"

namespace veltrin {

class EmptyListWord : public platform::ui::Label {
 public:
  // A hidden word near the top of `list`, across its width, added to it.
  static std::shared_ptr<EmptyListWord> addTo(platform::ui::View& list);

  // A page failed with `why`: an empty list says so; a list with rows shows its rows.
  void pageFailed(const std::string& why, bool listEmpty);
  // The service answered, with rows or none: no earlier failure says why the list is empty any more.
  void serviceAnswered() { setHidden(true); }
  // The list was emptied for something new (another search): nothing has failed for it yet.
  void listEmptied() { setHidden(true); }

  explicit EmptyListWord(const platform::ui::Rect& frame) : platform::ui::Label(frame) {}
};

}  // namespace veltrin
