#include "OutsideServiceEndpoints.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AsciiCase.h"
#include "DecimalText.h"
#include "JsonRenderer.h"
#include "LongTextEndpoints.h"
#include "PhotoHostEndpoints.h"
#include "PhotoServiceEndpoints.h"
#include "ReadingEndpoints.h"
#include "Router.h"
#include "ServiceContext.h"
#include "ShortenerEndpoints.h"
#include "Store.h"
#include "TranslationEndpoints.h"

namespace veltrin::service {
namespace {

// One decimal number, an optional sign ("+" too) and blanks around it, read whole.
std::optional<double> decimalNumber(std::string text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  if (text.empty() || text.find_first_not_of("-.0123456789") != std::string::npos) return std::nullopt;
  char* end = nullptr;
  const double value = readDecimal(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// An address that is a point ("48.85,2.35", "+48.85,2.35"), as real geocoders read it.
std::optional<std::pair<double, double>> pointAddress(const std::string& address) {
  const auto comma = address.find(',');
  if (comma == std::string::npos) return std::nullopt;
  auto latitude = decimalNumber(address.substr(0, comma));
  auto longitude = decimalNumber(address.substr(comma + 1));
  if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180) return std::nullopt;
  return std::make_pair(*latitude, *longitude);
}

// Places the geocoder knows beside the seed's: a city named with its country, and a street whose name holds
// a "+", which only an address that sends the "+" as itself ("%2B") finds.
const std::vector<PlaceRecord>& knownPlaces() {
  static const std::vector<PlaceRecord> places = {
      {"", "Paris", "Paris, France", "France", "FR", "city", 48.8566, 2.3522},
      {"", "A+B Street", "A+B Street, Springfield", "United States", "US", "street_address", 39.7817, -89.6501}};
  return places;
}

}  // namespace

void OutsideServiceEndpoints::add(Router& router, ServiceContext& c) {
  using A = Router::Access;
  PhotoHostEndpoints::add(router, c);
  PhotoServiceEndpoints::add(router, c);
  LongTextEndpoints::add(router, c);
  ShortenerEndpoints::add(router, c);
  ReadingEndpoints::add(router, c);
  TranslationEndpoints::add(router, c);

  // Geocoding: the places of the seed data and the few it knows besides answer by name. The address is
  // read as a query is: a "+" is a blank, "%2B" a plus.
  router.add("GET", R"(/maps/api/geocode/json)", A::Open, [&c](ApiCall& call) {
    std::string address = asciiLowercase(call.param("address"));
    nlohmann::json results = nlohmann::json::array();
    if (auto point = pointAddress(address)) {
      results.push_back({{"formatted_address", address},
                         {"types", {"street_address"}},
                         {"geometry", {{"location", {{"lat", point->first}, {"lng", point->second}}},
                                       {"location_type", "ROOFTOP"}}}});
    } else if (!address.empty()) {
      std::vector<PlaceRecord> places = c.store.allPlaces();
      places.insert(places.end(), knownPlaces().begin(), knownPlaces().end());
      for (const auto& place : places) {
        std::string full = asciiLowercase(place.fullName);
        if (full.find(address) == std::string::npos && address.find(asciiLowercase(place.name)) == std::string::npos) continue;
        results.push_back({{"formatted_address", place.fullName + ", " + place.country},
                           {"types", {"locality", "political"}},
                           {"geometry", {{"location", {{"lat", place.latitude}, {"lng", place.longitude}}},
                                         {"location_type", "APPROXIMATE"}}}});
      }
    }
    call.json({{"status", results.empty() ? "ZERO_RESULTS" : "OK"}, {"results", results}});
  });
}

}  // namespace veltrin::service
