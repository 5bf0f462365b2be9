/*
 * Reads and writes typed dictionary entries, with zero or false standing for a missing key, and
 * makes deep copies by writing a dictionary as property-list text and parsing it again.
 */
#include "SXDictionaryExtensions.h"

#include <fstream>
#include <sstream>

#include "platform/foundation/PropertyList.h"

namespace veltrin::sxdict {

using platform::foundation::PropertyList;
using platform::foundation::Value;

// Keeps only the low 16 bits: 65537 reads as 1 and -1 as 65535.
unsigned short unsignedShortForKey(const Dictionary& d, std::string_view key) {
  const Value* v = d.get(key);
  return v ? static_cast<unsigned short>(v->longLongValue()) : 0;
}

// A result of 0 may also mean that the key is absent; ask contains when the difference matters.
long long integerForKey(const Dictionary& d, std::string_view key) {
  const Value* v = d.get(key);
  return v ? v->longLongValue() : 0;
}

bool boolForKey(const Dictionary& d, std::string_view key) {
  const Value* v = d.get(key);
  return v && v->boolValue();
}

void tryToRemoveObjectForKey(Dictionary& d, std::string_view key) {
  if (d.contains(key)) d.remove(key);
}

void setInteger(Dictionary& d, long long value, std::string key) { d.set(std::move(key), Value(value)); }

void setBool(Dictionary& d, bool value, std::string key) { d.set(std::move(key), Value(value)); }

std::optional<Dictionary> deeplyMutableCopy(const Dictionary& d) {
  auto xml = PropertyList::write(Value(d));
  if (!xml) return std::nullopt;
  return deeplyMutableDictionaryWithData(*xml);
}

std::optional<Dictionary> deeplyMutableDictionaryWithData(std::string_view data) {
  auto value = PropertyList::read(data);
  if (!value || !value->isDictionary()) return std::nullopt;
  // Moving is fine here because the parsed value is local and about to go.
  return std::move(*value->asDictionary());
}

std::optional<Dictionary> deeplyMutableDictionaryWithContentsOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  // Catches a read that broke off, so that partial text isn't parsed.
  if (in.bad()) return std::nullopt;
  return deeplyMutableDictionaryWithData(text.str());
}

}  // namespace veltrin::sxdict
