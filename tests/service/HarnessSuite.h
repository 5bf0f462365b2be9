#pragma once
// A test suite that shares one in-process service (started once per suite) among its tests.
#include <gtest/gtest.h>

#include "ApiHarness.h"

namespace veltrin::service::testing {

class HarnessSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { harness_ = new ApiHarness(); }
  static void TearDownTestSuite() {
    delete harness_;
    harness_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(harness_->started()) << harness_->error(); }

  ApiHarness& h() { return *harness_; }
  std::string base() { return "http://" + h().server().address(); }
  std::string key(const std::string& name) { return *h().server().keys().value(name); }
  SeedGenerator::DemoAccount account(size_t index = 0) { return h().server().demoAccounts()[index]; }

  static inline ApiHarness* harness_ = nullptr;
};

}  // namespace veltrin::service::testing
