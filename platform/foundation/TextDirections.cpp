#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <vector>

#include "platform/foundation/Text.h"

namespace platform::foundation::text {
namespace {

// Hands `visit` the bidirectional class of each character beyond printable ASCII (which holds no mark of
// direction nor anything that reads right to left; its controls hold the line and paragraph ends) until it
// answers true; tells whether it did.
template <typename Visit>
bool visitNonAsciiDirections(std::string_view text, Visit visit) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = int32_t(text.size());
  for (int32_t i = 0; i < length;) {
    if (bytes[i] >= 0x20 && bytes[i] < 0x80) {
      ++i;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    if (c >= 0 && visit(u_charDirection(c))) return true;
  }
  return false;
}

}  // namespace

bool holdsRightToLeft(std::string_view s) {
  return visitNonAsciiDirections(s, [](UCharDirection direction) {
    switch (direction) {
      case U_RIGHT_TO_LEFT:
      case U_RIGHT_TO_LEFT_ARABIC:
      case U_ARABIC_NUMBER:
      case U_RIGHT_TO_LEFT_EMBEDDING:
      case U_RIGHT_TO_LEFT_OVERRIDE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE: return true;
      default: return false;
    }
  });
}

std::size_t openEmbeddings(std::string_view s) {
  // What is open, innermost last: true for an isolate, false for an embedding or override.
  std::vector<bool> open;
  visitNonAsciiDirections(s, [&open](UCharDirection direction) {
    switch (direction) {
      case U_LEFT_TO_RIGHT_EMBEDDING:
      case U_RIGHT_TO_LEFT_EMBEDDING:
      case U_LEFT_TO_RIGHT_OVERRIDE:
      case U_RIGHT_TO_LEFT_OVERRIDE: open.push_back(false); break;
      case U_LEFT_TO_RIGHT_ISOLATE:
      case U_RIGHT_TO_LEFT_ISOLATE:
      case U_FIRST_STRONG_ISOLATE: open.push_back(true); break;
      case U_POP_DIRECTIONAL_FORMAT:
        if (!open.empty() && !open.back()) open.pop_back();
        break;
      case U_POP_DIRECTIONAL_ISOLATE:
        // It closes its isolate and whatever was opened inside it; with none open it does nothing.
        if (std::find(open.begin(), open.end(), true) != open.end()) {
          while (!open.back()) open.pop_back();
          open.pop_back();
        }
        break;
      case U_BLOCK_SEPARATOR: open.clear(); break;
      default: break;
    }
    return false;
  });
  std::size_t closable = 0;
  for (auto it = open.rbegin(); it != open.rend() && !*it; ++it) ++closable;
  return closable;
}

}  // namespace platform::foundation::text
