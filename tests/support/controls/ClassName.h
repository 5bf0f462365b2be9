#pragma once
// A class's own name without its namespaces ("TableView"), as view paths show it.
#include <string>
#include <typeinfo>

namespace veltrin::testing {

std::string className(const std::type_info& type);

template <typename T>
std::string classNameOf(const T& object) {
  return className(typeid(object));
}

}  // namespace veltrin::testing
