#pragma once
// Reply bodies for the reader tests: the files in tests/api/data and bytes of inline text.
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/foundation/Value.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {

inline platform::foundation::Data fixture(const std::string& name) {
  std::ifstream file(sourceDir() + "/tests/api/data/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  return platform::foundation::Data(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline platform::foundation::Data bytes(std::string_view text) {
  return platform::foundation::Data(text.begin(), text.end());
}

}  // namespace veltrin::testing
