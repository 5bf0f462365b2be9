/*
 * Checks that a newly made request defaults to GET and a 120-second timeout; it is never sent.
 */
#include <gtest/gtest.h>

#include "Classes/http/HTTPRequest.h"

namespace veltrin {
namespace {

TEST(HTTPRequestBasics, Defaults) {
  auto request = HTTPRequest::requestWithURL(platform::foundation::URL::parse("http://127.0.0.1/"));
  EXPECT_EQ(request->requestMethod(), "GET");
  EXPECT_EQ(request->timeOutSeconds(), 120.0);
}

}  // namespace
}  // namespace veltrin
