/*
 * Makes identifiers from a fresh platform UUID or from given text, which is stored unchecked; hash
 * and description both work from that text.
 */
#include "OMUUID.h"

#include <cstdint>
#include <functional>

#include "platform/foundation/Text.h"
#include "platform/foundation/UUID.h"

namespace veltrin {

std::shared_ptr<OMUUID> OMUUID::uuid() { return std::make_shared<OMUUID>(createUUIDString()); }

std::shared_ptr<OMUUID> OMUUID::uuidWithString(std::string string) { return std::make_shared<OMUUID>(std::move(string)); }

OMUUID::OMUUID(std::string string) : uuidString_(std::move(string)) {}

std::string OMUUID::createUUIDString() { return platform::foundation::UUID::newString(); }

std::size_t OMUUID::hash() const { return std::hash<std::string>()(uuidString_); }

std::string OMUUID::description() const {
  // Keeps the low 32 bits to fit %08X: 0x00007FFF12345678 prints as 12345678.
  auto address = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this));
  return platform::foundation::text::format("<OMUUID: %08X>: %s", address, uuidString_.c_str());
}

}  // namespace veltrin
