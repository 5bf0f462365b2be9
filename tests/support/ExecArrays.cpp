/*
 * Keeps the strings together with null-ended pointer arrays into them, so the pointers last as
 * long as the object.
 */
#include "ExecArrays.h"

namespace veltrin::testing {

namespace {

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// The pointers must be taken after the strings have moved into the members, an order the member
// declarations set.
ExecArrays::ExecArrays(std::vector<std::string> arguments, std::vector<std::string> environment)
    : arguments_(std::move(arguments)),
      environment_(std::move(environment)),
      argv_(pointersTo(arguments_)),
      envp_(pointersTo(environment_)) {}

}  // namespace veltrin::testing
