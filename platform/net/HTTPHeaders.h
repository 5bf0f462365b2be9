#pragma once
// Header fields of an HTTP message: kept in arrival order, looked up without regard to letter case.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace platform::net {

class HTTPHeaders {
 public:
  using Field = std::pair<std::string, std::string>;

  // Replaces every field of that name (any case) by one, at the place of the first.
  void set(std::string_view name, std::string_view value);
  // Appends a field, keeping earlier ones of the same name.
  void add(std::string_view name, std::string_view value);
  void remove(std::string_view name);
  bool contains(std::string_view name) const;
  // The value; repeated fields are joined with ", " (as the platform's header dictionaries do).
  std::optional<std::string> get(std::string_view name) const;
  std::vector<std::string> getAll(std::string_view name) const;
  const std::vector<Field>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }
  std::size_t size() const { return fields_.size(); }
  // Name → value dictionary with repeated fields joined (the name as first written).
  foundation::Dictionary toDictionary() const;

 private:
  std::vector<Field> fields_;
};

}  // namespace platform::net
