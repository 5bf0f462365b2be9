// Server challenges answered by the request engine: credentials from the URL, the session store, the
// request itself and a delegate, against nginx's Basic authentication and httpbin's Digest endpoint.
#include <gtest/gtest.h>

#include "AuthenticationTestSupport.h"
#include "Classes/http/HTTPRequest.h"
#include "Classes/http/HTTPRequestError.h"
#include "RequestTestSupport.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/HTTPAuthentication.h"
#include "support/HttpbinFixture.h"
#include "support/NginxAuthFixture.h"
#include "support/ScriptedSocketServer.h"

namespace veltrin {
namespace {

using platform::net::HTTPAuthentication;
using testing::parseURL;
using testing::RecordingDelegate;
using testing::runRequest;
using testing::RunMode;

// Each test gets its own nginx, because gtest builds a fresh fixture object per test. The session
// credentials and the connection pool are process-wide, so SetUp and TearDown have to reset them
// by hand.
class NginxAuthenticationTest : public ::testing::Test {
 protected:
  // The session is cleared first, or a login accepted in an earlier test could answer the first
  // challenge of this one. A failed ASSERT here makes gtest skip the test body, so no test runs
  // against a server that did not start.
  void SetUp() override {
    HTTPRequest::clearSession();
    std::string error;
    ASSERT_TRUE(nginx.start(&error)) << error;
    nginx.addFile("note.txt", "the private note\n");
    nginx.addFile("other.txt", "another private note\n");
  }
  // The nginx member is destroyed only after TearDown, so pooled connections to it are closed
  // while it still exists.
  void TearDown() override {
    platform::net::ConnectionPool::current().closeAll();
    HTTPRequest::clearSession();
  }
  std::shared_ptr<HTTPRequest> request(const std::string& path, const std::string& userInfo = "") {
    std::string url = nginx.url(path);
    if (!userInfo.empty()) url.insert(std::string("http://").size(), userInfo + "@");
    return HTTPRequest::requestWithURL(parseURL(url));
  }
  // Status and user of each request nginx saw, once it has logged `entries` of them.
  std::vector<std::string> seen(std::size_t entries) {
    // nginx logs "-" as the user when a request carried no login, so an unauthenticated challenge
    // reads "401 -". The whole log is returned, not just the last entries, so callers that share
    // one server across runs must skip what was there before.
    std::vector<std::string> out;
    for (const auto& entry : nginx.awaitAccessLog(entries)) out.push_back(std::to_string(entry.status) + " " + entry.user);
    return out;
  }
  static bool sessionHoldsUser(const std::string& user) {
    // Entries without credentials or without a user name are passed over. Only the name is
    // compared, so a match says nothing about the stored password or realm.
    for (const auto& entry : HTTPRequest::sessionCredentialsStore()) {
      if (entry.credentials && entry.credentials->get(HTTPAuthentication::kUsername) &&
          entry.credentials->get(HTTPAuthentication::kUsername)->stringValue() == user) {
        return true;
      }
    }
    return false;
  }
  // The accounts nginx accepts; any other pair, such as bob with "wrong", gets a 401.
  testing::NginxAuthFixture nginx{{{"alice", "wonderland"}, {"bob", "builder"}}};
};

// Runs the same sequence in the three run modes: a login from the URL, then two requests with no
// login of their own that rely on the session store.
TEST_F(NginxAuthenticationTest, URLCredentialsThenTheSessionStoreWithoutASecondChallenge) {
  for (RunMode mode : {RunMode::Asynchronous, RunMode::Synchronous, RunMode::Operation}) {
    SCOPED_TRACE(testing::runModeName(mode));
    HTTPRequest::clearSession();
    // One nginx serves all three modes and its log keeps growing. The offset is 0 in the first
    // round, 4 in the second and 8 in the third, since each round adds four entries.
    std::size_t before = seen(0).size();
    auto first = request("/private/note.txt", "alice:wonderland");
    auto delegate = std::make_shared<RecordingDelegate>();
    ASSERT_TRUE(runRequest(first, mode, delegate));
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_FALSE(first->error());
    EXPECT_EQ(first->responseStatusCode(), 200);
    EXPECT_EQ(first->responseString().value_or(""), "the private note\n");
    EXPECT_EQ(first->authenticationScheme(), "Basic");
    EXPECT_EQ(first->authenticationRealm(), testing::NginxAuthFixture::kRealm);
    // One retry: the first attempt goes out without the URL's login, is challenged, and the second
    // carries it.
    EXPECT_EQ(first->authenticationRetryCount(), 1);
    EXPECT_TRUE(sessionHoldsUser("alice"));

    // The same address, then another of the same server: the stored credentials go out with the first attempt.
    for (const char* path : {"/private/note.txt", "/private/other.txt"}) {
      auto next = request(path);
      auto nextDelegate = std::make_shared<RecordingDelegate>();
      ASSERT_TRUE(runRequest(next, mode, nextDelegate));
      EXPECT_EQ(next->responseStatusCode(), 200) << path;
      EXPECT_EQ(next->authenticationRetryCount(), 0) << path;
    }
    auto log = seen(before + 4);
    // This has to stop the test on a mismatch, since the iterator arithmetic below would run past
    // the end of a shorter log.
    ASSERT_EQ(log.size(), before + 4);
    // The first request accounts for two entries, the challenge and its answer. The two that
    // follow add one each, which shows that they were never challenged.
    EXPECT_EQ(std::vector<std::string>(log.begin() + long(before), log.end()),
              (std::vector<std::string>{"401 -", "200 alice", "200 alice", "200 alice"}));
  }
}

TEST_F(NginxAuthenticationTest, RejectedPasswordFailsWithAuthenticationNeeded) {
  auto r = request("/private/note.txt", "bob:wrong");
  auto delegate = std::make_shared<RecordingDelegate>();
  ASSERT_TRUE(runRequest(r, RunMode::Asynchronous, delegate));
  EXPECT_EQ(delegate->failed, 1);
  EXPECT_EQ(delegate->finished, 0);
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->domain, HTTPRequestError::kDomain);
  EXPECT_EQ(r->error()->code, HTTPRequestError::Authentication);
  EXPECT_EQ(r->error()->localizedDescription(), "Authentication needed");
  // The status of the last response stays readable beside the error.
  EXPECT_EQ(r->responseStatusCode(), 401);
  // Rejected credentials leave the session store.
  EXPECT_FALSE(sessionHoldsUser("bob"));
  // Exactly two attempts: one without a login and one with the rejected password. The same pair is
  // not sent a third time.
  EXPECT_EQ(seen(2), (std::vector<std::string>{"401 -", "401 bob"}));
}

TEST_F(NginxAuthenticationTest, NoCredentialsAndNobodyToAsk) {
  auto r = request("/private/note.txt");
  auto delegate = std::make_shared<RecordingDelegate>();  // answers no questions
  ASSERT_TRUE(runRequest(r, RunMode::Asynchronous, delegate));
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->code, HTTPRequestError::Authentication);
  // With no credentials from any source there is nothing to repeat the request with, so the 401
  // ends it without a retry.
  EXPECT_EQ(r->authenticationRetryCount(), 0);
  // A public file needs nothing.
  auto open = request("/public/note.txt");
  ASSERT_TRUE(runRequest(open, RunMode::Asynchronous, std::make_shared<RecordingDelegate>()));
  EXPECT_EQ(open->responseStatusCode(), 200);
}

TEST_F(NginxAuthenticationTest, DelegateIsAskedAgainAfterEveryRejection) {
  // The answers become the delegate's script, consumed one pair per question; questions is how
  // often it must have been asked by the end.
  struct Case {
    std::deque<std::pair<std::string, std::string>> answers;
    int questions;
    bool succeeds;
  };
  // In the second case bob with "nope" and the empty user name each lead to another question, and
  // the third answer is accepted, hence 3. In the last case the second question finds the script
  // empty, the delegate calls cancelAuthentication, and the request ends with the authentication
  // error.
  const Case cases[] = {
      {{{"bob", "builder"}}, 1, true},
      {{{"bob", "nope"}, {"", "builder"}, {"bob", "builder"}}, 3, true},
      {{{"bob", "nope"}}, 2, false},  // asked again, then it gives up
  };
  for (const auto& c : cases) {
    // Without this, the login accepted in the first case would answer the second case's challenge
    // from the session store and the delegate would not be asked.
    HTTPRequest::clearSession();
    auto r = request("/private/note.txt");
    auto delegate = std::make_shared<testing::ScriptedCredentialsDelegate>();
    delegate->script = c.answers;
    ASSERT_TRUE(runRequest(r, RunMode::Operation, delegate));
    EXPECT_EQ(delegate->questions, c.questions);
    // The delegate clears this flag for good at the first question that arrives on another thread,
    // so one check covers all the questions.
    EXPECT_TRUE(delegate->onMainThread);
    if (c.succeeds) {
      EXPECT_FALSE(r->error());
      EXPECT_EQ(r->responseString().value_or(""), "the private note\n");
    } else {
      ASSERT_TRUE(r->error());
      EXPECT_EQ(r->error()->code, HTTPRequestError::Authentication);
    }
  }
}

TEST_F(NginxAuthenticationTest, OwnCredentialsGoOutBeforeAnyChallenge) {
  auto r = request("/private/note.txt");
  r->setUsername("alice");
  r->setPassword("wonderland");
  ASSERT_TRUE(runRequest(r, RunMode::Asynchronous, std::make_shared<RecordingDelegate>()));
  EXPECT_EQ(r->responseStatusCode(), 200);
  // A single entry, with no "401 -" before it: credentials set on the request go out with the
  // first attempt, while those in the URL wait for a challenge.
  EXPECT_EQ(seen(1), (std::vector<std::string>{"200 alice"}));
  // Accepted without a challenge, they are kept for the session all the same.
  EXPECT_TRUE(sessionHoldsUser("alice"));
}

TEST(HttpbinAuthentication, DigestChallengeAnsweredWithTheRequestsCredentials) {
  testing::HttpbinFixture httpbin;
  std::string error;
  ASSERT_TRUE(httpbin.start(&error)) << error;
  struct Case {
    std::string password;
    bool succeeds;
  };
  for (const Case& c : {Case{"secret-pass", true}, Case{"guess", false}}) {
    SCOPED_TRACE(c.password);
    HTTPRequest::clearSession();  // else the accepted login of the first case answers the second
    // The path tells httpbin which protection mode, user and password to expect, so the server's
    // side is the same in both cases and only the password set on the request differs.
    auto r = HTTPRequest::requestWithURL(parseURL(httpbin.url("/digest-auth/auth/digestuser/secret-pass")));
    r->setUsername("digestuser");
    r->setPassword(c.password);
    auto delegate = std::make_shared<RecordingDelegate>();
    ASSERT_TRUE(runRequest(r, RunMode::Asynchronous, delegate));
    // The scheme is read from the challenge, so it is known whether or not the answer is accepted.
    EXPECT_EQ(r->authenticationScheme(), "Digest");
    if (c.succeeds) {
      ASSERT_FALSE(r->error()) << r->error()->localizedDescription();
      EXPECT_EQ(r->responseStatusCode(), 200);
      std::string body = r->responseString().value_or("");
      // Spaces and newlines are removed so that the comparison does not depend on how httpbin lays
      // out its JSON.
      std::erase_if(body, [](char c) { return c == ' ' || c == '\n'; });
      EXPECT_EQ(body, "{\"authenticated\":true,\"user\":\"digestuser\"}");
    } else {
      ASSERT_TRUE(r->error());
      EXPECT_EQ(r->error()->code, HTTPRequestError::Authentication);
      EXPECT_EQ(r->responseStatusCode(), 401);
    }
  }
  // httpbin is a local of this test and is still alive here, so its pooled connections are closed
  // before it goes away.
  platform::net::ConnectionPool::current().closeAll();
}

TEST(UnanswerableChallenge, EndsWithAnErrorInsteadOfWaiting) {
  // Only a scheme the engine cannot answer: the request reports a failure rather than ending silently.
  testing::ScriptedSocketServer server({testing::ScriptedSocketServer::Step::readRequest(),
                                        testing::ScriptedSocketServer::Step::send(
                                            "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Negotiate\r\n"
                                            "Content-Length: 0\r\nConnection: close\r\n\r\n"),
                                        testing::ScriptedSocketServer::Step::close()});
  auto r = HTTPRequest::requestWithURL(parseURL(server.url("/negotiate")));
  // Credentials are supplied so that the failure comes from the scheme and not from having nothing
  // to answer with.
  r->setUsername("someone");
  r->setPassword("something");
  auto delegate = std::make_shared<RecordingDelegate>();
  ASSERT_TRUE(runRequest(r, RunMode::Asynchronous, delegate, 30));
  EXPECT_EQ(delegate->failed, 1);
  ASSERT_TRUE(r->error());
  // The code differs from the Authentication error of a rejected login: here no authentication
  // object could be made from the response headers at all.
  EXPECT_EQ(r->error()->code, HTTPRequestError::InternalErrorWhileApplyingCredentials);
  EXPECT_EQ(r->error()->localizedDescription(), "Failed to get authentication object from response headers");
}

}  // namespace
}  // namespace veltrin
