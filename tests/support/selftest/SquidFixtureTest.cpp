// The squid fixtures run side by side: suites run in parallel, and each may hold a squid while another
// starts one.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/SquidAuthProxyFixture.h"
#include "support/SquidFixture.h"

namespace veltrin::testing {
namespace {

// The shared-memory segments squid made for the service of `folder`'s fixture.
int segmentsOf(const std::string& folder) {
  const std::string name = SquidFixture::serviceName(folder);
  int count = 0;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
    if (entry.path().filename().string().rfind(name + "-", 0) == 0) ++count;
  }
  return count;
}

TEST(SquidFixtureTest, SquidsStartedTogetherAllComeUpAndLeaveNoSegmentsBehind) {
  auto first = std::make_unique<SquidFixture>(), second = std::make_unique<SquidFixture>();
  auto third = std::make_unique<SquidAuthProxyFixture>(std::vector<std::pair<std::string, std::string>>{{"carol", "proxy-pass"}});
  const std::string folder = first->folder();
  std::string errors[3];
  // A squid ends as the thread that started it ends: each starting thread lives until the squids are stopped.
  std::latch started(3), stopped(1);
  auto starting = [&](auto& fixture, std::string& error) {
    return std::thread([&] {
      fixture->start(&error);
      started.count_down();
      stopped.wait();
    });
  };
  std::thread starts[] = {starting(first, errors[0]), starting(second, errors[1]), starting(third, errors[2])};
  started.wait();
  for (const auto& error : errors) EXPECT_EQ(error, "");
  // Segments under a name of the fixture's own are what keeps the squids apart.
  EXPECT_GT(segmentsOf(folder), 0);
  first.reset();
  second.reset();
  third.reset();
  stopped.count_down();
  for (auto& start : starts) start.join();
  EXPECT_EQ(segmentsOf(folder), 0);
}

}  // namespace
}  // namespace veltrin::testing
