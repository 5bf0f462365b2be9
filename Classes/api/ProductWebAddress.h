#pragma once
// The product's own web site, which the mail footers name: a setting, so a build for another site needs no
// change to the code.
#include <string>

namespace veltrin {

struct ProductWebAddress {
  static constexpr const char* kSettingKey = "ProductWebAddress";
  static constexpr const char* kDefault = "http://veltrin.example/";

  // The address as configured now; the default when the setting is empty.
  static std::string current();
};

}  // namespace veltrin
