#pragma once
// How the rest of the client reads and writes JSON: each call runs one KWJSON and drops its error.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace veltrin {

// A dictionary or an array; nullopt for anything else, for malformed text and for an absent text (a
// reply body that was not UTF-8). Options: "MaxDepth" (an integer; 0 leaves only the hard ceiling).
std::optional<platform::foundation::Value> JSONValue(std::optional<std::string_view> text);
std::optional<platform::foundation::Value> JSONValueWithOptions(std::optional<std::string_view> text,
                                                                const platform::foundation::Dictionary* options);
// Any JSON value.
std::optional<platform::foundation::Value> JSONFragmentValue(std::optional<std::string_view> text);
std::optional<platform::foundation::Value> JSONFragmentValueWithOptions(std::optional<std::string_view> text,
                                                                        const platform::foundation::Dictionary* options);

// The text of any supported value.
std::optional<std::string> JSONFragment(const platform::foundation::Value& value);
// The compact text of a dictionary or array.
std::optional<std::string> JSONRepresentation(const platform::foundation::Value& value);
// "HumanReadable", "MultiLine" and "Pretty" all switch multi-line output; the last present wins.
std::optional<std::string> JSONRepresentationWithOptions(const platform::foundation::Value& value,
                                                         const platform::foundation::Dictionary& options);

}  // namespace veltrin
