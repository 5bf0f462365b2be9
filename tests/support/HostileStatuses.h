#pragma once
// Statuses a hostile or careless author can post, each with the text a faultless layout draws alike, and
// how a row's drawing of one is read back: every letter drawn, a pile of accents on its letter, an override
// left open ending at a link's, name's or tag's edge and at its line's end, and no ink outside the row.
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Rect.h"
#include "support/InkMask.h"

namespace veltrin::testing {

struct HostileStatus {
  enum class Reading {
    Alike,      // drawn as `alike` is, pixel for pixel
    MarksOnly,  // as wide as `alike`: the accents are piled on their letter, not set beside it
    Held,       // only held inside the row (what it draws has no simpler twin)
  };
  const char* name;
  std::string hostile;
  std::string alike;
  Reading reading;
};

class HostileStatuses {
 public:
  static const std::vector<HostileStatus>& all();

  // What is wrong with a row's drawing of `status` (`ink`, the row's text alone) next to its drawing of
  // the status's `alike` text, where the row stands at `row` in the same picture; nothing when it reads
  // right.
  static std::optional<std::string> misread(const HostileStatus& status, const InkMask& ink, const InkMask& alike,
                                            const platform::graphics::Rect& row);
};

}  // namespace veltrin::testing
