#pragma once
// The text form of a decoded number as the platform's number objects print it: exact decimals without
// an exponent, trailing fraction zeros or a bare point ("0.0" → "0", "1.50" → "1.5", "2e2" → "200").
#include <string>

#include "platform/foundation/Value.h"

namespace veltrin {

// Numbers in that form; a text as it stands; anything else as Value::stringValue() gives it.
std::string numberText(const platform::foundation::Value& value);
// A decimal's text in that form; a text that is no number comes back unchanged.
std::string canonicalDecimalText(const std::string& decimal);

}  // namespace veltrin
