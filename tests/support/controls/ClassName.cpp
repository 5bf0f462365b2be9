#include "support/controls/ClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace veltrin::testing {

// Demangles the type's name and keeps what follows the last "::": in "platform::ui::TableView"
// that is at 12, so the text from 14 on, "TableView", is returned.
std::string className(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                   std::free);
  // When demangling fails the mangled name stands in.
  std::string name = status == 0 && demangled ? demangled.get() : type.name();
  auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace veltrin::testing
