/*
 * Passes the key straight to the platform's string table lookup.
 */
#include "SXLocalizedString.h"

#include "platform/ui/StringTable.h"

namespace veltrin {

std::string SXLocalizedString(const std::string& key) { return platform::ui::StringTable::localizedString(key); }

}  // namespace veltrin
