/*
 * Takes the parent folder from VELTRIN_TEST_OWN_HOME, or the build's test-homes when that is unset
 * or empty; mkdtemp makes only the last folder, so the parent must exist.
 */
#include "support/TestHomeFolder.h"

#include <stdlib.h>

#include <cstdlib>

#include "support/env/BuildFolders.h"

namespace veltrin::testing {

std::string makeTestHomeFolder(const std::string& prefix) {
  const char* own = std::getenv("VELTRIN_TEST_OWN_HOME");
  std::string pattern = (own && *own ? std::string(own) : buildDir() + "/test-homes") + "/" + prefix + "-XXXXXX";
  return ::mkdtemp(pattern.data()) ? pattern : "";
}

}  // namespace veltrin::testing
