/*
 * Keeps header fields as a flat list of name and value pairs, so their order and the spelling of
 * names survive. Lookups scan the list and compare names without regard to case. Adding may create
 * repeated names, which setting a field collapses to one and reading as a single value joins.
 */
#include "HTTPHeaders.h"

#include "AsciiText.h"

namespace platform::net {

void HTTPHeaders::set(std::string_view name, std::string_view value) {
  bool placed = false;
  for (auto it = fields_.begin(); it != fields_.end();) {
    if (ascii::equalsIgnoringCase(it->first, name)) {
      if (!placed) {
        it->first = std::string(name);
        it->second = std::string(value);
        placed = true;
        ++it;
      } else {
        // erase returns the next element, so this branch must not advance as well. Setting "a" in
        // A, B, a rewrites the first field in place, keeps B and drops the last.
        it = fields_.erase(it);
      }
    } else {
      ++it;
    }
  }
  if (!placed) fields_.emplace_back(std::string(name), std::string(value));
}

void HTTPHeaders::add(std::string_view name, std::string_view value) {
  fields_.emplace_back(std::string(name), std::string(value));
}

void HTTPHeaders::remove(std::string_view name) {
  std::erase_if(fields_, [&](const Field& f) { return ascii::equalsIgnoringCase(f.first, name); });
}

bool HTTPHeaders::contains(std::string_view name) const {
  for (const auto& f : fields_) {
    if (ascii::equalsIgnoringCase(f.first, name)) return true;
  }
  return false;
}

std::optional<std::string> HTTPHeaders::get(std::string_view name) const {
  std::optional<std::string> value;
  for (const auto& f : fields_) {
    if (!ascii::equalsIgnoringCase(f.first, name)) continue;
    // Fields "A: 1" and "a: 2" give "1, 2". A field with an empty value still yields a string, so
    // nullopt means absent.
    if (value) {
      value->append(", ").append(f.second);
    } else {
      value = f.second;
    }
  }
  return value;
}

std::vector<std::string> HTTPHeaders::getAll(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& f : fields_) {
    if (ascii::equalsIgnoringCase(f.first, name)) values.push_back(f.second);
  }
  return values;
}

foundation::Dictionary HTTPHeaders::toDictionary() const {
  foundation::Dictionary dict;
  for (const auto& f : fields_) {
    bool seen = false;
    for (const auto& key : dict.keys()) {
      if (ascii::equalsIgnoringCase(key, f.first)) {
        seen = true;
        break;
      }
    }
    // The first spelling brings in the later repeats through get, which can't be empty here
    // because the name comes from fields_.
    if (!seen) dict.set(f.first, foundation::Value(*get(f.first)));
  }
  return dict;
}

}  // namespace platform::net
