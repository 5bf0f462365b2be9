#pragma once
// The folders of the build a test program belongs to. They live in one small source generated at
// configure time rather than in every test's compiler flags: the test objects of two checkouts are then
// the same, and the compiler cache serves a fresh clone as it serves the checkout it was filled from.
#include <string>

namespace veltrin::testing {

std::string sourceDir();       // the checkout
std::string buildDir();        // the build folder
std::string buildResources();  // the resources the build copied, <build>/resources

}  // namespace veltrin::testing
