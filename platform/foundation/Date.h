#pragma once
// A point in time: seconds since 1970-01-01T00:00:00Z. "Now" comes from Clock, so tests can move it.
#include <compare>

namespace platform::foundation {

class Date {
 public:
  constexpr Date() = default;
  constexpr explicit Date(double secondsSince1970) : seconds_(secondsSince1970) {}

  static Date now();
  static constexpr Date distantPast() { return Date(-62135769600.0); }   // year 1
  static constexpr Date distantFuture() { return Date(64092211200.0); }  // year 4001

  constexpr double timeIntervalSince1970() const { return seconds_; }
  constexpr double timeIntervalSince(const Date& other) const { return seconds_ - other.seconds_; }
  double timeIntervalSinceNow() const;
  constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

  constexpr auto operator<=>(const Date&) const = default;

 private:
  double seconds_ = 0;
};

}  // namespace platform::foundation
