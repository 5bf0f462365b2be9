#pragma once
// The stand-in service for the screen tests: started once for the whole test program on the first
// use and stopped when the program ends.
#include <memory>
#include <string>

#include "support/ServiceFixture.h"

namespace veltrin::testing {

// The running service, or nullptr with the reason it did not start.
inline ServiceFixture* standInService(std::string* error) {
  static std::string startError;
  static std::unique_ptr<ServiceFixture> service = [] {
    auto fixture = std::make_unique<ServiceFixture>();
    if (!fixture->start(&startError)) fixture.reset();
    return fixture;
  }();
  if (!service && error) *error = startError;
  return service.get();
}

}  // namespace veltrin::testing
