// Credential storage, proxy settings, the status texts, URL error texts, the activity counter and
// in-process answers.
#include <gtest/gtest.h>

#include <cstdlib>

#include "RecordingDelegate.h"
#include "platform/net/CredentialStorage.h"
#include "platform/net/HTTPURLResponse.h"
#include "platform/net/NetworkActivity.h"
#include "platform/net/ProxySettings.h"
#include "platform/net/TestResponder.h"
#include "platform/net/URLError.h"

namespace platform::net {
namespace {

// The storage is shared by the process, so the test empties it before and after; the sizes below
// count on that start.
TEST(CredentialStorage, KeepsCredentialsByProtectionSpace) {
  auto& storage = CredentialStorage::shared();
  storage.removeAll();
  // Stored with capitals in the host and looked up below in lower case, so host names must match
  // without regard to case.
  URLProtectionSpace api("API.example.com", 443, "https", "Service");
  URLProtectionSpace otherRealm("api.example.com", 443, "https", "Other");
  URLProtectionSpace proxy = URLProtectionSpace::proxy("proxy.lan", 3128, URLProtectionSpace::kProxyTypeHTTP, "Squid");
  // Same host, port and realm as the proxy space, so only the kind of space tells the two apart.
  URLProtectionSpace sameAsProxyHost("proxy.lan", 3128, "http", "Squid");

  storage.setCredential(URLCredential("ann", "a1", URLCredential::Persistence::ForSession), api);
  storage.setCredential(URLCredential("bob", "b1", URLCredential::Persistence::Permanent), api);
  // Persistence None means the credential is not kept, which is why three calls leave two entries.
  storage.setCredential(URLCredential("nobody", "x", URLCredential::Persistence::None), api);
  storage.setDefaultCredential(URLCredential("px", "p1", URLCredential::Persistence::Permanent), proxy);

  EXPECT_EQ(storage.credentialsForProtectionSpace(URLProtectionSpace("api.example.com", 443, "https", "Service")).size(), 2u);
  EXPECT_EQ(storage.defaultCredentialForProtectionSpace(api)->user(), "ann");  // the first one stored
  EXPECT_FALSE(storage.defaultCredentialForProtectionSpace(otherRealm));
  EXPECT_EQ(storage.defaultCredentialForProtectionSpace(proxy)->password(), "p1");
  EXPECT_FALSE(storage.defaultCredentialForProtectionSpace(sameAsProxyHost));  // a server space is not the proxy's

  // The result is keyed by user name. Making bob the default replaces ann in that role but leaves
  // both stored.
  storage.setDefaultCredential(storage.credentialsForProtectionSpace(api).at("bob"), api);
  EXPECT_EQ(storage.defaultCredentialForProtectionSpace(api)->user(), "bob");
  // Drops ann, who was stored for the session, and leaves bob, who is permanent.
  storage.removeSessionCredentials();
  EXPECT_EQ(storage.credentialsForProtectionSpace(api).size(), 1u);
  // The password differs from the stored "b1" and the entry still goes, so removal does not
  // compare passwords.
  storage.removeCredential(URLCredential("bob", "", URLCredential::Persistence::Permanent), api);
  EXPECT_TRUE(storage.credentialsForProtectionSpace(api).empty());
  // A space whose last credential is gone is no longer listed, which leaves only the proxy's.
  EXPECT_EQ(storage.allProtectionSpaces().size(), 1u);
  storage.removeAll();
}

TEST(ProxySettings, ReadsTheEnvironmentAndHonoursNoProxy) {
  ::setenv("http_proxy", "http://user:pw@proxy.lan:3128", 1);
  ::setenv("https_proxy", "proxy.lan:8443", 1);
  ::setenv("no_proxy", "localhost,.internal.example, 10.0.0.1,api.example.com:8080", 1);
  auto& settings = ProxySettings::shared();
  // The environment is read in this call and its variables are unset right after, before any check
  // can end the test early. The lookups below therefore work from what the settings kept.
  settings.loadFromEnvironment();
  ::unsetenv("http_proxy");
  ::unsetenv("https_proxy");
  ::unsetenv("no_proxy");
  struct Case {
    const char* url;
    ProxySettings::Proxy::Type type;
    int port;
  } cases[] = {
      {"http://www.example.com/", ProxySettings::Proxy::Type::HTTP, 3128},
      {"https://www.example.com/", ProxySettings::Proxy::Type::HTTPS, 8443},
      {"http://localhost:8080/", ProxySettings::Proxy::Type::None, 0},
      {"http://db.internal.example/", ProxySettings::Proxy::Type::None, 0},
      {"http://internal.example/", ProxySettings::Proxy::Type::None, 0},
      {"http://10.0.0.1/", ProxySettings::Proxy::Type::None, 0},
      {"http://api.example.com:8080/", ProxySettings::Proxy::Type::None, 0},
      {"http://api.example.com/", ProxySettings::Proxy::Type::HTTP, 3128},
      {"http://notlocalhost/", ProxySettings::Proxy::Type::HTTP, 3128},
  };
  for (const auto& c : cases) {
    auto proxies = settings.proxiesForURL(*foundation::URL::parse(c.url));
    // A direct connection is also told as one entry, of type None, so the list is not empty and
    // index 0 can be read.
    ASSERT_EQ(proxies.size(), 1u);
    EXPECT_EQ(proxies[0].type, c.type) << c.url;
    EXPECT_EQ(proxies[0].port, c.port) << c.url;
  }
  // The login written in the proxy's URL is split off and kept with the proxy.
  EXPECT_EQ(settings.proxiesForURL(*foundation::URL::parse("http://x.example/"))[0].user, "user");
  EXPECT_TRUE(ProxySettings::bypasses("*", "anything", 80));

  // The proxies from the environment are still set, so the check below shows that the script's
  // address comes before them.
  settings.setAutoConfigurationURL("http://wpad.lan/wpad.dat");
  auto pac = settings.proxiesForURL(*foundation::URL::parse("http://x.example/"));
  EXPECT_EQ(pac[0].type, ProxySettings::Proxy::Type::AutoConfigurationURL);
  foundation::Error error;
  // Scripts are not run: the call gives no list and says why through the error.
  EXPECT_FALSE(ProxySettings::proxiesForAutoConfigurationScript("function FindProxyForURL(){}",
                                                                *foundation::URL::parse("http://x.example/"), &error));
  EXPECT_EQ(error.code, ProxySettings::kErrorPACUnsupported);
  EXPECT_NE(error.localizedDescription().find("not supported"), std::string::npos);
  // Later users of the shared settings would otherwise still be sent to proxy.lan or the script.
  settings.clear();
}

TEST(HTTPURLResponse, HasAStandardTextForEveryStatusCode) {
  EXPECT_EQ(HTTPURLResponse::localizedStringForStatusCode(200), "no error");
  EXPECT_EQ(HTTPURLResponse::localizedStringForStatusCode(201), "created");
  EXPECT_EQ(HTTPURLResponse::localizedStringForStatusCode(402), "payment required");
  EXPECT_EQ(HTTPURLResponse::localizedStringForStatusCode(503), "service unavailable");
  // 418, 299 and 599 get no text of their own here but the general one for their hundred, so 299
  // reads "success".
  EXPECT_EQ(HTTPURLResponse::localizedStringForStatusCode(418), "client error");
  EXPECT_EQ(HTTPURLResponse::localizedStringForStatusCode(299), "success");
  EXPECT_EQ(HTTPURLResponse::localizedStringForStatusCode(599), "server error");
  // Covers numbers outside the real classes too, such as 0 and 999, so a caller can show the text
  // without checking for an empty one.
  for (int code = 0; code < 1000; ++code) EXPECT_FALSE(HTTPURLResponse::localizedStringForStatusCode(code).empty());
}

TEST(URLError, CarriesTheCodeTextAndFailingURL) {
  // The last argument is the host, which the description puts between curly quotation marks; the
  // URL goes into the user info.
  auto error = URLError::make(URLError::ServerCertificateUntrusted, "https://h.example/x", "h.example");
  EXPECT_EQ(error.domain, "NSURLErrorDomain");
  EXPECT_EQ(error.code, -1202);
  EXPECT_NE(error.localizedDescription().find("\u201Ch.example\u201D"), std::string::npos);
  EXPECT_EQ((*error.userInfo.get(URLError::kFailingURLStringKey)).stringValue(), "https://h.example/x");
  EXPECT_EQ(URLError::description(URLError::TimedOut), "timed out");
}

TEST(NetworkActivity, CountsAndTellsObservers) {
  NetworkActivity::reset();
  std::vector<int> seen;
  // The observer is given the new count, not the step. It refers to the local vector, so it is
  // removed before the test ends.
  int id = NetworkActivity::addObserver([&](int n) { seen.push_back(n); });
  NetworkActivity::begin();
  NetworkActivity::begin();
  NetworkActivity::end();
  NetworkActivity::end();
  NetworkActivity::end();  // never below zero
  NetworkActivity::removeObserver(id);
  // The observer is gone, so this is not seen, yet the count goes up to 1 and activity is
  // reported.
  NetworkActivity::begin();
  // Five calls to end follow-ups would not fit here: two begins give 1 and 2, two ends give 1 and
  // 0, and the third end changes nothing and so tells nothing.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 0}));
  EXPECT_TRUE(NetworkActivity::isActive());
  // The count is shared by the process and stands at 1 here.
  NetworkActivity::reset();
}

TEST(TestResponder, AnswersURLConnectionsInProcess) {
  foundation::RunLoop::makeMainThread();
  TestResponder::clearAnsweredRequests();
  // Names under .invalid are reserved never to resolve, so a reply to these URLs can come only
  // from inside the process.
  TestResponder::Scope answer("POST", "http://service.invalid/1/statuses/update.json",
                              TestResponder::Response::text(200, "{\"id\":1}", "application/json"));
  TestResponder::Scope failure("", "http://service.invalid/down",
                               TestResponder::Response::failure(URLError::make(URLError::NotConnectedToInternet, "")));
  auto request = *URLRequest::create("http://service.invalid/1/statuses/update.json");
  request.setHTTPMethod("POST");
  auto d = std::make_shared<testing::RecordingDelegate>();
  // Held in a variable so that the connection lasts through the wait.
  auto c = URLConnection::create(request, d);
  ASSERT_TRUE(d->wait());
  EXPECT_EQ(d->events, (std::vector<std::string>{"response 200", "data", "finish"}));
  EXPECT_EQ(d->text(), "{\"id\":1}");
  auto down = std::make_shared<testing::RecordingDelegate>();
  auto c2 = URLConnection::create(*URLRequest::create("http://service.invalid/down"), down);
  ASSERT_TRUE(down->wait());
  // A prepared failure reaches the delegate as its error code, with no response before it; -1009
  // means not connected to the internet.
  EXPECT_EQ(down->events, (std::vector<std::string>{"fail -1009"}));
  // The request answered with a failure counts as answered too.
  EXPECT_EQ(TestResponder::answeredRequests().size(), 2u);
  TestResponder::clearAnsweredRequests();
}

}  // namespace
}  // namespace platform::net
