// The process's location tracker and the words that describe a fix.
#include <gtest/gtest.h>

#include <cmath>

#include "Classes/search/LocationStrings.h"
#include "Classes/search/MyCLController.h"
#include "platform/ui/StringTable.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {
namespace {

using platform::ui::Coordinate;
using platform::ui::Location;
using platform::ui::LocationManager;

// Drives the process-wide location controller on a virtual clock, then checks the texts built from
// a fix. The tracker hands what its location manager delivers to its delegate, and Listener stores
// those coordinates in arrival order so that they can be compared by index. The text tests need
// neither tracker nor clock: they pass a fix and a string table straight to LocationStrings. Both
// halves build their input with the same helper.
struct Listener : MyCLControllerDelegate {
  void newLocationUpdate(Coordinate coordinate) override { updates.push_back(coordinate); }
  std::vector<Coordinate> updates;
};

// The default vertical accuracy of -1 marks the altitude as invalid, so a fix built without the
// last argument yields the unavailable text for its vertical accuracy.
Location fix(double lat, double lng, double accuracy, double vertical = -1) {
  Location location;
  location.coordinate = {lat, lng};
  location.horizontalAccuracy = accuracy;
  location.verticalAccuracy = vertical;
  return location;
}

TEST(MyCLController, OneInstanceReportsEveryFixAndFailuresAsTheOrigin) {
  VirtualClock clock{1000};
  auto tracker = MyCLController::sharedInstance();
  EXPECT_EQ(MyCLController::sharedInstance(), tracker);
  auto listener = std::make_shared<Listener>();
  tracker->setDelegate(listener);
  tracker->locationManager()->startUpdatingLocation();
  // One usable fix, then a negative accuracy, a NaN latitude and an error. The last three still
  // reach the delegate, each as {0, 0}, so four deliveries make four updates.
  LocationManager::deliverAfter(1, fix(-33.9, 18.4, 65));
  LocationManager::deliverAfter(2, fix(51.5, -0.1, -1));
  LocationManager::deliverAfter(3, fix(NAN, 2, 10));
  LocationManager::deliverAfter(4, platform::foundation::Error(LocationManager::kErrorDomain, 1, "denied"));
  clock.advance(5);
  ASSERT_TRUE(clock.runUntil([&] { return listener->updates.size() == 4; }, 10));
  EXPECT_EQ(listener->updates[0], (Coordinate{-33.9, 18.4}));
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(listener->updates[i], (Coordinate{0, 0})) << i;
  // The shared instance outlives this test, so updates are stopped and the listener detached
  // before it goes out of scope.
  tracker->locationManager()->stopUpdatingLocation();
  tracker->setDelegate({});
}

TEST(LocationStrings, HemispheresAccuraciesAndKeys) {
  const LocationStrings::Table table = {{"LatLongFormat", "%.1f° %@, %.1f° %@"}, {"AccuracyFormat", "±%.0f m"},
                                        {"North", "N"}, {"South", "S"}, {"East", "E"}, {"West", "W"},
                                        {"DataUnavailable", "n/a"}};
  EXPECT_EQ(LocationStrings::localizedCoordinateString(fix(-33.9, 18.4, 5), table), "33.9° S, 18.4° E");
  // Zero latitude takes the North word. The sign only chooses the word and the number is printed
  // without it, so -0.5 becomes "0.5° W".
  EXPECT_EQ(LocationStrings::localizedCoordinateString(fix(0, -0.5, 5), table), "0.0° N, 0.5° W");
  EXPECT_EQ(LocationStrings::localizedCoordinateString(fix(1, 1, -1), table), "n/a");
  EXPECT_EQ(LocationStrings::localizedHorizontalAccuracyString(fix(1, 1, 65), table), "±65 m");
  EXPECT_EQ(LocationStrings::localizedVerticalAccuracyString(fix(1, 1, 65, 12), table), "±12 m");
  // Vertical accuracy is judged on its own: the valid horizontal 65 does not help when the
  // vertical value is -1.
  EXPECT_EQ(LocationStrings::localizedVerticalAccuracyString(fix(1, 1, 65, -1), table), "n/a");
  // A table without the entries gives every text as its key.
  const LocationStrings::Table empty;
  EXPECT_EQ(LocationStrings::localizedCoordinateString(fix(-33.9, 18.4, 5), empty), "LatLongFormat");
  EXPECT_EQ(LocationStrings::localizedHorizontalAccuracyString(fix(1, 1, 5), empty), "AccuracyFormat");
  EXPECT_EQ(LocationStrings::localizedCoordinateString(fix(1, 1, -1), empty), "DataUnavailable");
}

TEST(LocationStrings, TheBundlesWordsByDefault) {
  platform::ui::StringTable::reset();
  EXPECT_EQ(LocationStrings::localizedCoordinateString(fix(-33.9, 18.4, 5)), "33.900000° South, 18.400000° East");
  EXPECT_EQ(LocationStrings::localizedCoordinateString(fix(0, -0.5, 5)), "0.000000° North, 0.500000° West");
  EXPECT_EQ(LocationStrings::localizedHorizontalAccuracyString(fix(1, 1, 65)), "65 m");
  // The bundle's accuracy text shows whole metres, so 12.4 reads "12 m".
  EXPECT_EQ(LocationStrings::localizedVerticalAccuracyString(fix(1, 1, 65, 12.4)), "12 m");
  EXPECT_EQ(LocationStrings::localizedCoordinateString(fix(1, 1, -1)), "Data unavailable");
  EXPECT_EQ(LocationStrings::localizedVerticalAccuracyString(fix(1, 1, 65, -1)), "Data unavailable");
}

TEST(LocationStrings, FormatsThatTakeOtherArgumentsFallBackToTheKey) {
  // Each format breaks the expected order of number, word, number, word: a wrong type, too few or
  // too many arguments, or a "*" width, which would consume an extra int. Passed to a printf-style
  // call, these would read mismatched arguments.
  const char* bad[] = {"%s %f %@ %f", "%f %@ %f", "%f %@ %f %@ %f", "%d %@ %f %@", "%n %@ %f %@", "%f %@ %f %@ %x",
                       "%*f %@ %f %@"};
  for (const char* format : bad) {
    SCOPED_TRACE(format);
    EXPECT_EQ(LocationStrings::localizedCoordinateString(fix(1, 2, 5), {{"LatLongFormat", format}}), "LatLongFormat");
  }
  EXPECT_EQ(LocationStrings::localizedHorizontalAccuracyString(fix(1, 2, 5), {{"AccuracyFormat", "%@"}}), "AccuracyFormat");
  // "%%" consumes no argument and "%lf" takes a double just as "%f" does, so this format is
  // accepted.
  EXPECT_EQ(LocationStrings::localizedHorizontalAccuracyString(fix(1, 2, 5), {{"AccuracyFormat", "100%% %lf"}}),
            "100% 5.000000");
}

}  // namespace
}  // namespace veltrin::testing
