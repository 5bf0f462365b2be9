/*
 * Makes an address from the veltrincompose scheme and the text with percent escapes added.
 */
#include "ComposeAddress.h"

#include "platform/foundation/Text.h"

namespace veltrin::testing {

std::string composeAddress(const std::string& text) {
  return "veltrincompose://" + platform::foundation::text::addPercentEscapes(text);
}

}  // namespace veltrin::testing
