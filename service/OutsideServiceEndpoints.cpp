#include "OutsideServiceEndpoints.h"

#include <algorithm>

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

std::string lowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return c < 0x80 ? std::tolower(c) : c; });
  return text;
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

  // Geocoding: the places of the seed data answer by name.
  router.add("GET", R"(/maps/api/geocode/json)", A::Open, [&c](ApiCall& call) {
    std::string address = lowerAscii(call.param("address"));
    nlohmann::json results = nlohmann::json::array();
    if (!address.empty()) {
      for (const auto& place : c.store.allPlaces()) {
        std::string full = lowerAscii(place.fullName);
        if (full.find(address) == std::string::npos && address.find(lowerAscii(place.name)) == std::string::npos) continue;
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
