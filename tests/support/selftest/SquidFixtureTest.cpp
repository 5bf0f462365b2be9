// The squid fixtures run side by side: suites run in parallel, and each may hold a squid while another
// starts one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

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
  std::string folder;
  {
    SquidFixture first, second;
    SquidAuthProxyFixture third{{{"carol", "proxy-pass"}}};
    folder = first.folder();
    std::string errors[3];
    std::thread starts[] = {std::thread([&] { first.start(&errors[0]); }),
                            std::thread([&] { second.start(&errors[1]); }),
                            std::thread([&] { third.start(&errors[2]); })};
    for (auto& start : starts) start.join();
    for (const auto& error : errors) EXPECT_EQ(error, "");
    // Segments under a name of the fixture's own are what keeps the squids apart.
    EXPECT_GT(segmentsOf(folder), 0);
  }
  EXPECT_EQ(segmentsOf(folder), 0);
}

}  // namespace
}  // namespace veltrin::testing
