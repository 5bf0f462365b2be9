#pragma once
// XML property lists: dict, array, string, integer, real, true/false, date (ISO 8601, UTC) and data
// (Base64). Reading never touches the network and never loads a DTD or an external entity; a document
// that is malformed, truncated or not a property list gives an Error. The result is an ordinary Value,
// free to change. Writing refuses what the format cannot carry (null, text that is not valid UTF-8 or holds
// characters XML forbids) instead of producing a document that would not read back.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace platform::foundation {

class PropertyList {
 public:
  static constexpr const char* kErrorDomain = "NSCocoaErrorDomain";
  static constexpr long long kReadCorruptError = 3840;
  static constexpr long long kFileReadError = 260;
  static constexpr long long kWriteInvalidError = 3852;
  static constexpr long long kFileWriteError = 512;

  // Parses an XML property list; nullopt with `error` filled when it is not one.
  static std::optional<Value> read(std::string_view xml, Error* error = nullptr);
  static std::optional<Value> readFile(const std::string& path, Error* error = nullptr);

  // The XML text of `value`; nullopt with `error` filled when something in it cannot be written.
  static std::optional<std::string> write(const Value& value, Error* error = nullptr);
  // Writes the XML text to `path`. Atomically: into a temporary file of the same folder (mode 0600), flushed
  // to disk, then renamed over `path`, so a crash leaves either the old file or the new one.
  static bool writeFile(const std::string& path, const Value& value, bool atomically, Error* error = nullptr);
};

}  // namespace platform::foundation
