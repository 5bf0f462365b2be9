/*
 * Drives a location manager through feeds placed on a virtual clock and compares the lines its
 * delegate records. Feeding and file loading are static, so events go to whichever managers are
 * updating when they fall due, not when they were fed. Nothing arrives until the clock is
 * advanced, and `advance(0)` is enough for what is due at once. The switch for location services
 * is shared too, so the fixture turns it back on after a test.
 */
#include "platform/ui/LocationManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ControllerTestDriver.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace platform::ui {
namespace {

struct LocationRecorder : LocationManagerDelegate {
  std::vector<std::string> events;
  void locationManagerDidUpdateToLocation(LocationManager&, const Location& fix,
                                          const std::optional<Location>& old) override {
    // The casts cut off fractions, so a latitude of 47.5 is recorded as 47. The "after" part
    // appears only when the manager passes an earlier location along.
    events.push_back("fix " + std::to_string(int(fix.coordinate.latitude)) + " acc " +
                     std::to_string(int(fix.horizontalAccuracy)) + (old ? " after " + std::to_string(int(old->coordinate.latitude)) : ""));
  }
  void locationManagerDidFailWithError(LocationManager&, const foundation::Error& error) override {
    events.push_back("error " + std::to_string(error.code));
  }
};

class LocationManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { manager_->setDelegate(delegate_); }
  // The first test ends with the services switched off; left so, the next test's manager would be
  // refused.
  void TearDown() override { LocationManager::setLocationServicesEnabled(true); }
  veltrin::testing::VirtualClock clock_;
  std::shared_ptr<LocationManager> manager_ = std::make_shared<LocationManager>();
  std::shared_ptr<LocationRecorder> delegate_ = std::make_shared<LocationRecorder>();
};

TEST_F(LocationManagerTest, FixesAndErrorsReachOnlyUpdatingManagersWhenDue) {
  ControllerTestDriver::feedLocation(10, 20, 100, 1);  // before anyone listens: lost
  clock_.advance(1);
  manager_->startUpdatingLocation();
  ControllerTestDriver::feedLocationError(LocationManager::LocationUnknown, 0.5);
  ControllerTestDriver::feedLocation(48, 16, 65, 2);
  ControllerTestDriver::feedLocation(49, 16, 5, 3);
  // Two seconds on, the error due at 0.5 and the location due at 2 have arrived, while the one due
  // at 3 still waits.
  clock_.advance(2);
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"error 0", "fix 48 acc 65"}));
  manager_->stopUpdatingLocation();
  // Latitude 49 falls due in this stretch with nobody updating, so it is dropped and the last
  // known location stays at 48.
  clock_.advance(5);
  EXPECT_EQ(delegate_->events.size(), 2u);
  ASSERT_TRUE(manager_->location());
  EXPECT_EQ(manager_->location()->coordinate.latitude, 48);

  manager_->startUpdatingLocation();
  ControllerTestDriver::feedLocation(50, 16);
  clock_.advance(0);
  // The earlier location outlives a stop and a restart, hence "after 48". Fed without an accuracy,
  // the location reports 10.
  EXPECT_EQ(delegate_->events.back(), "fix 50 acc 10 after 48");

  // Location services switched off: the refusal comes on the next turn.
  manager_->stopUpdatingLocation();
  LocationManager::setLocationServicesEnabled(false);
  manager_->startUpdatingLocation();
  clock_.advance(0);
  EXPECT_EQ(delegate_->events.back(), "error 1");
}

TEST_F(LocationManagerTest, FeedFilesScheduleTheirEventsOrFailWhole) {
  veltrin::testing::TempHome home;
  auto write = [&](const std::string& name, const std::string& body) {
    std::string path = home.path() + "/" + name;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">" << body << "</plist>";
    return path;
  };
  std::string error;
  EXPECT_FALSE(LocationManager::loadFeed(home.path() + "/missing.plist", &error));
  // A latitude without a longitude is refused, as are a latitude of 100 and a root that is not an
  // array below.
  EXPECT_FALSE(LocationManager::loadFeed(write("bad.plist", "<array><dict><key>latitude</key><real>1</real></dict></array>"), &error));
  EXPECT_FALSE(LocationManager::loadFeed(write("far.plist", "<array><dict><key>latitude</key><real>100</real>"
                                                            "<key>longitude</key><real>0</real></dict></array>")));
  EXPECT_FALSE(LocationManager::loadFeed(write("dict.plist", "<dict/>")));

  // The clock has not moved since the refused files, so anything they had scheduled would still
  // come out in the exact list below.
  manager_->startUpdatingLocation();
  EXPECT_TRUE(LocationManager::loadFeed(write("good.plist",
                                              "<array><dict><key>error</key><integer>0</integer></dict>"
                                              "<dict><key>delay</key><real>2</real><key>latitude</key><real>47.5</real>"
                                              "<key>longitude</key><real>8.5</real><key>accuracy</key><real>30</real></dict>"
                                              "</array>")));
  clock_.advance(3);
  EXPECT_EQ(delegate_->events, (std::vector<std::string>{"error 0", "fix 47 acc 30"}));
}

}  // namespace
}  // namespace platform::ui
