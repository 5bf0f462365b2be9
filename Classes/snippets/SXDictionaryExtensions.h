#pragma once
// Typed reads and writes on property-list dictionaries, and the deep copies the engine takes of them.
// A Value copy is already deep and free to change, so the "mutable" copies are plain copies.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace veltrin::sxdict {

using platform::foundation::Dictionary;

unsigned short unsignedShortForKey(const Dictionary& d, std::string_view key);
long long integerForKey(const Dictionary& d, std::string_view key);
bool boolForKey(const Dictionary& d, std::string_view key);
void tryToRemoveObjectForKey(Dictionary& d, std::string_view key);
void setInteger(Dictionary& d, long long value, std::string key);
void setBool(Dictionary& d, bool value, std::string key);

// A copy of a dictionary that survives a trip through a property list; none when it would not.
std::optional<Dictionary> deeplyMutableCopy(const Dictionary& d);
// The dictionary in property-list data (XML text); none when the data holds no dictionary.
std::optional<Dictionary> deeplyMutableDictionaryWithData(std::string_view data);
std::optional<Dictionary> deeplyMutableDictionaryWithContentsOfFile(const std::string& path);

}  // namespace veltrin::sxdict
