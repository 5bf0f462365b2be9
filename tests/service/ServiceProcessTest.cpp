// The veltrin-service program as the end-to-end tests and `make run` start it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>

#include "support/ServiceFixture.h"

namespace veltrin::testing {
namespace {

TEST(ServiceProcessTest, StartsOnFreePortsServesHttpAndHttpsAndStopsOnSigterm) {
  ServiceFixture service;
  std::string error;
  ASSERT_TRUE(service.start(&error, {"--statuses", "300"})) << error;
  ASSERT_EQ(service.demoAccounts().size(), 2u);
  EXPECT_EQ(service.demoAccounts()[0].screenName, "veltrin_demo");
  EXPECT_FALSE(service.demoAccounts()[0].password.empty());

  httplib::Client plain("http://" + service.host());
  auto search = plain.Get("/search.json?q=the");
  ASSERT_TRUE(search);
  EXPECT_EQ(search->status, 200);

  httplib::Client secure("https://" + service.tlsHost());
  secure.set_ca_cert_path(service.caPath().c_str());
  secure.enable_server_certificate_verification(true);
  auto trends = secure.Get("/trends.json");
  ASSERT_TRUE(trends) << "certificate check against the generated CA failed";
  EXPECT_EQ(trends->status, 200);

  std::ifstream ca(service.caPath());
  std::string first;
  std::getline(ca, first);
  EXPECT_EQ(first, "-----BEGIN CERTIFICATE-----");
  EXPECT_EQ(service.stop(), 0);
}

TEST(ServiceProcessTest, RefusesBadArguments) {
  ServiceFixture service;
  std::string error;
  EXPECT_FALSE(service.start(&error, {"--tick", "soon"}));
}

}  // namespace
}  // namespace veltrin::testing
