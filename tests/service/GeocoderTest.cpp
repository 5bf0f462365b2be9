// The geocoder: the seed's places answer by name, and an address that is a point answers with that point.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "HarnessSuite.h"
#include "service/PercentEncoding.h"
#include "support/ScopedLocale.h"
#include "support/SkipOutsideCI.h"

namespace veltrin::service::testing {
namespace {

using nlohmann::json;

class GeocoderTest : public HarnessSuite {
 protected:
  json geocode(const std::string& address) {
    Reply reply = h().raw("GET", "/maps/api/geocode/json?address=" + PercentEncoding::encode(address) + "&sensor=true",
                          {}, "", "", false);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return json::parse(reply.body);
  }
};

TEST_F(GeocoderTest, PointAddressesAnswerWithThatPoint) {
  struct Case {
    const char* address;
    double lat, lng;
  };
  const Case points[] = {{"48.85,2.35", 48.85, 2.35}, {"+48.85,2.35", 48.85, 2.35}, {" -33.9,+18.4", -33.9, 18.4},
                         {"0,12.5", 0, 12.5}, {"90,-180", 90, -180}};
  for (const Case& c : points) {
    SCOPED_TRACE(c.address);
    json reply = geocode(c.address);
    ASSERT_EQ(reply["status"], "OK");
    ASSERT_EQ(reply["results"].size(), 1u);
    EXPECT_DOUBLE_EQ(reply["results"][0]["geometry"]["location"]["lat"].get<double>(), c.lat);
    EXPECT_DOUBLE_EQ(reply["results"][0]["geometry"]["location"]["lng"].get<double>(), c.lng);
  }
  for (const char* notAPoint : {"91,2", "1,181", "1,2,3x", "zz,qq", "1e5,2", "nowhere at all"}) {
    SCOPED_TRACE(notAPoint);
    json reply = geocode(notAPoint);
    EXPECT_EQ(reply["status"], "ZERO_RESULTS");
    EXPECT_TRUE(reply["results"].empty());
  }
}

// Places answer by name, the address read as a query is read: a "+" or "%20" is a blank and "%2B" a plus,
// so a place with a blank is found as a query writes it and a plus written as a blank finds nothing.
TEST_F(GeocoderTest, PlacesAnswerByNameWithTheAddressReadAsAQuery) {
  struct Case {
    const char* query;  // the address as it stands in the request
    std::optional<std::pair<double, double>> found;
  };
  const std::pair<double, double> saoPaulo{-23.5505, -46.6333}, paris{48.8566, 2.3522}, street{39.7817, -89.6501};
  const Case cases[] = {
      {"S%C3%A3o+Paulo", saoPaulo},   {"S%C3%A3o%20Paulo", saoPaulo}, {"Paris,+France", paris},
      {"Paris%2C%20France", paris},   {"A%2BB+Street", street},       {"A%2BB%20Street", street},
      {"S%C3%A3o%2BPaulo", std::nullopt}, {"A+B+Street", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    // Sent as written: the harness's client would escape the "+".
    httplib::Client client("http://" + h().server().address());
    client.set_url_encode(false);
    auto reply = client.Get((std::string("/maps/api/geocode/json?address=") + c.query + "&sensor=true").c_str());
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200) << reply->body;
    json answer = json::parse(reply->body);
    if (!c.found) {
      EXPECT_EQ(answer["status"], "ZERO_RESULTS");
      continue;
    }
    ASSERT_EQ(answer["status"], "OK");
    ASSERT_GE(answer["results"].size(), 1u);
    EXPECT_DOUBLE_EQ(answer["results"][0]["geometry"]["location"]["lat"].get<double>(), c.found->first);
    EXPECT_DOUBLE_EQ(answer["results"][0]["geometry"]["location"]["lng"].get<double>(), c.found->second);
  }
}

// The stand-in reads what a client sends with a decimal point, whatever locale its process has.
class GeocoderLocaleTest : public GeocoderTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(GeocoderLocaleTest, PointsReadAsInC) {
  veltrin::testing::ScopedLocale locale(GetParam());
  if (!locale.active()) VELTRIN_SKIP_OUTSIDE_CI(locale.skipReason());
  json reply = geocode("52.52,-13.405");
  ASSERT_EQ(reply["status"], "OK");
  ASSERT_EQ(reply["results"].size(), 1u);
  EXPECT_DOUBLE_EQ(reply["results"][0]["geometry"]["location"]["lat"].get<double>(), 52.52);
  EXPECT_DOUBLE_EQ(reply["results"][0]["geometry"]["location"]["lng"].get<double>(), -13.405);
}

INSTANTIATE_TEST_SUITE_P(Locales, GeocoderLocaleTest, ::testing::ValuesIn(veltrin::testing::ScopedLocale::people()),
                         [](const auto& info) { return veltrin::testing::ScopedLocale::testName(info.param); });

}  // namespace
}  // namespace veltrin::service::testing
