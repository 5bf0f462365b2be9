#pragma once
// Great-circle distance between two positions, for the geocode search and the nearest place.
#include <cmath>

namespace veltrin::service {

class GeoDistance {
 public:
  static double kilometres(double lat1, double lon1, double lat2, double lon2) {
    const double radius = 6371.0, rad = M_PI / 180.0;
    double dLat = (lat2 - lat1) * rad, dLon = (lon2 - lon1) * rad;
    double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
               std::cos(lat1 * rad) * std::cos(lat2 * rad) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * radius * std::atan2(std::sqrt(h), std::sqrt(1 - h));
  }
};

}  // namespace veltrin::service
