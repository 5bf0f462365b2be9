// The veltrin-service program as the end-to-end tests and `make run` start it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "support/BoundedWait.h"
#include "support/ServerProcess.h"
#include "support/ServiceFixture.h"

namespace veltrin::testing {
namespace {

// A reply must first exist and then carry the right status: httplib's result is false when no
// response came at all, while an error status still counts as a response.
TEST(ServiceProcessTest, StartsOnFreePortsServesHttpAndHttpsAndStopsOnSigterm) {
  ServiceFixture service;
  std::string error;
  ASSERT_TRUE(service.start(&error, {"--statuses", "300"})) << error;
  // Asserted rather than expected, because the next lines index element 0 and would read past the
  // end of an empty list.
  ASSERT_EQ(service.demoAccounts().size(), 2u);
  EXPECT_EQ(service.demoAccounts()[0].screenName, "veltrin_demo");
  EXPECT_FALSE(service.demoAccounts()[0].password.empty());

  httplib::Client plain("http://" + service.host());
  auto search = plain.Get("/search.json?q=the");
  ASSERT_TRUE(search);
  EXPECT_EQ(search->status, 200);

  // Verification is on and uses the CA file from the fixture, so the request succeeds only if the
  // served certificate chains to that CA.
  httplib::Client secure("https://" + service.tlsHost());
  secure.set_ca_cert_path(service.caPath().c_str());
  secure.enable_server_certificate_verification(true);
  auto trends = secure.Get("/trends.json");
  ASSERT_TRUE(trends) << "certificate check against the generated CA failed";
  EXPECT_EQ(trends->status, 200);

  // getline drops the newline, so the whole first line must equal the PEM header, with no text
  // before it.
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

TEST(ServiceProcessTest, RefusesBadFaultRules) {
  // A rule is a path starting with a slash, an equals sign and a whole number of milliseconds. 0
  // is refused, and 600001 is one past the largest delay: the tests below start with 600000.
  for (const char* rule : {"--slow=/a=10", "noslash=10", "/a", "/a=", "/a=0", "/a=soon", "/a=600001"}) {
    SCOPED_TRACE(rule);
    ServiceFixture service;
    std::string error;
    EXPECT_FALSE(service.start(&error, {"--slow", rule}));
  }
  // 399 and 600 lie just outside the error statuses 400 to 599; "=500" has a valid status but no
  // path.
  for (const char* rule : {"/a=200", "/a=399", "/a=600", "=500"}) {
    SCOPED_TRACE(rule);
    ServiceFixture service;
    std::string error;
    EXPECT_FALSE(service.start(&error, {"--fail", rule}));
  }
}

// Tests of failures make the service slow or failing on one path, and kill it and start it again.
TEST(ServiceProcessTest, SlowAndFailingPathsAndARestartAfterAKill) {
  ServiceFixture service;
  std::string error;
  // The number means a delay in milliseconds after --slow and a response status after --fail.
  ASSERT_TRUE(service.start(&error, {"--statuses", "300", "--slow", "/1/statuses/public_timeline.json=400", "--fail",
                                     "/trends.json=503"}))
      << error;
  httplib::Client client("http://" + service.host());
  auto failing = client.Get("/trends.json");
  ASSERT_TRUE(failing);
  EXPECT_EQ(failing->status, 503);
  EXPECT_NE(failing->body.find("\"error\""), std::string::npos);

  // The steady clock can't be set back during the request. Just the lower bound is checked, so a
  // loaded machine that takes longer doesn't fail the test.
  auto began = std::chrono::steady_clock::now();
  auto slow = client.Get("/1/statuses/public_timeline.json");
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->status, 200);
  EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(400));
  auto other = client.Get("/search.json?q=the");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200) << "other paths answer as usual";

  // Copied before the kill so the addresses after the restart are compared with the earlier ones;
  // a restart on newly picked ports would fail here.
  const std::string host = service.host(), tlsHost = service.tlsHost();
  service.kill();
  EXPECT_FALSE(httplib::Client("http://" + host).Get("/search.json?q=the")) << "nothing answers after the kill";
  ASSERT_TRUE(service.restart(&error)) << error;
  EXPECT_EQ(service.host(), host);
  EXPECT_EQ(service.tlsHost(), tlsHost);
  auto again = httplib::Client("http://" + host).Get("/1/statuses/public_timeline.json");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->body, slow->body) << "the same data folder after the restart";
  EXPECT_EQ(service.stop(), 0);
}

// Stopped while a slow rule holds a request, the service lets go of it unanswered (its client's request
// ends, with nothing done for it) and ends of its own, rather than keep the client waiting out the rule.
TEST(ServiceProcessTest, AStopLetsGoOfAHeldRequestUnansweredAndEnds) {
  ServiceFixture service;
  std::string error;
  // Ten minutes is far beyond the 30 second waits below, so a request that ends within them did
  // not end because the rule ran out.
  ASSERT_TRUE(service.start(&error, {"--statuses", "300", "--slow", "/search.json=600000"})) << error;
  // The main thread polls ended while the client runs, so it is atomic. The plain answered is read
  // after the join, which makes the write visible.
  std::atomic<bool> ended{false};
  bool answered = true;
  std::thread asking([&] {
    httplib::Client client("http://" + service.host());
    // With httplib's short default timeout the client would give up by itself, which would look
    // like the service letting go.
    client.set_read_timeout(std::chrono::seconds(600));
    answered = static_cast<bool>(client.Get("/search.json?q=the"));
    ended = true;
  });
  // The stop must come while the request is held; sent earlier, it could reach the service before
  // the request did.
  ASSERT_TRUE(waitUntil([&] { return service.printed("HOLDING /search.json"); }, 30)) << "the request was not held";
  service.requestStop();
  const bool endedInTime = waitUntil([&] { return ended.load(); }, 30);
  if (!endedInTime) service.kill();  // ends the held connection, so the client's thread can be joined
  asking.join();
  EXPECT_TRUE(endedInTime) << "the held request outlived the stop";
  EXPECT_FALSE(answered) << "a stopping service answered";
  EXPECT_EQ(service.stop(), 0) << "the service did not end of its own";
}

// Released (SIGUSR1), the service answers at once what its slow rules hold, as their time would have: a
// slow path its answer, a path that also fails its refusal. A test decides so when a held reply lands.
TEST(ServiceProcessTest, AReleaseAnswersTheHeldRequestsAtOnce) {
  ServiceFixture service;
  std::string error;
  ASSERT_TRUE(service.start(&error, {"--statuses", "300", "--slow", "/search.json=600000", "--slow",
                                     "/trends.json=600000", "--fail", "/trends.json=503"}))
      << error;
  // One row per request: the path and expected status, then what its thread saw. The atomic member
  // makes rows uncopyable, so they stay in a plain array and are passed by reference.
  struct Held {
    const char* path;
    int status;  // as released
    std::atomic<bool> ended{false};
    int answered = 0;
  };
  Held held[] = {{"/search.json", 200}, {"/trends.json", 503}};
  std::vector<std::thread> asking;
  for (Held& one : held) {
    asking.emplace_back([&service, &one] {
      httplib::Client client("http://" + service.host());
      client.set_read_timeout(std::chrono::seconds(600));
      // The query is added for the search path alone; the rule names the bare path and still holds
      // the request.
      auto answer = client.Get(std::string(one.path) + (std::string(one.path) == "/search.json" ? "?q=the" : ""));
      // -1 stands for no response, so it can't match an expected status. It is stored before ended
      // is set.
      one.answered = answer ? answer->status : -1;
      one.ended = true;
    });
  }
  // Both requests must be held before the release, or the test would not show one release freeing
  // both.
  for (Held& one : held)
    ASSERT_TRUE(waitUntil([&] { return service.printed(std::string("HOLDING ") + one.path); }, 30)) << one.path;
  service.releaseHeld();
  bool endedInTime = waitUntil([&] { return held[0].ended.load() && held[1].ended.load(); }, 30);
  if (!endedInTime) service.kill();  // ends the held connections, so the threads can be joined
  for (auto& thread : asking) thread.join();
  // Checked after the joins, since leaving the test with a joinable thread would terminate the
  // program.
  ASSERT_TRUE(endedInTime) << "the release left a request held";
  for (Held& one : held) {
    SCOPED_TRACE(one.path);
    EXPECT_EQ(one.answered, one.status);
    EXPECT_TRUE(service.printed(std::string("RELEASED ") + one.path));
  }
  EXPECT_EQ(service.stop(), 0);
}

// A friends list longer than one page, for the pickers' cursor walk.
TEST(ServiceProcessTest, UsersOptionMakesFriendsListsOfSeveralPages) {
  ServiceFixture service;
  std::string error;
  ASSERT_TRUE(service.start(&error, {"--users", "300", "--statuses", "20"})) << error;
  httplib::Client plain("http://" + service.host());
  std::set<std::string> names;
  // -1 asks for the first page, and a next_cursor of 0 marks the last. The limit of 10 pages makes
  // a cursor that never reaches 0 fail the check below instead of looping forever.
  long long cursor = -1;
  int pages = 0;
  while (cursor != 0 && pages < 10) {
    auto reply = plain.Get("/1/statuses/friends.json?screen_name=veltrin_demo&cursor=" + std::to_string(cursor));
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200) << reply->body;
    auto page = nlohmann::json::parse(reply->body);
    // The set drops repeats, so a page served twice adds nothing to the count. With at most 100
    // users a page, more than 100 names need at least two pages.
    for (const auto& user : page["users"]) names.insert(user["screen_name"].get<std::string>());
    EXPECT_LE(page["users"].size(), 100u);
    cursor = page["next_cursor"].get<long long>();
    ++pages;
  }
  EXPECT_EQ(cursor, 0);
  EXPECT_GE(pages, 2);
  EXPECT_GT(names.size(), 100u) << "every friend once, over more than one page";

  ServiceFixture refused;
  EXPECT_FALSE(refused.start(&error, {"--users", "1"}));
}

TEST(ServiceProcessTest, DataAndLogAreTheUsersAloneWhoeverMadeThem) {
  // A folder, database and log left readable by everyone, as a script or an older run made them.
  std::string root = ServerProcess::makeTemporaryFolder("veltrin-private");
  std::string data = root + "/data", log = root + "/service.log";
  std::filesystem::create_directory(data);
  ::chmod(data.c_str(), 0755);
  // Both files exist before the start, so creating new files with tight modes is not enough: the
  // service must also narrow what it finds.
  for (const std::string& path : {data + "/service.db", log}) {
    std::ofstream(path).flush();
    ::chmod(path.c_str(), 0644);
  }
  ServerProcess service;
  std::string error;
  ASSERT_TRUE(service.start({ServiceFixture::programPath(), "--port", "0", "--tls-port", "0", "--data", data}, log,
                            &error))
      << error;
  // The modes are read once the log says READY, when the service has set up its files.
  ASSERT_TRUE(waitUntil([&] { return ServerProcess::readFile(log).find("READY ") != std::string::npos; }, 120))
      << ServerProcess::readFile(log);
  // The mask strips the file type bits, so 0100600 gives 0600. A missing file gives -1 and fails
  // the comparison.
  auto modeOf = [](const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  };
  EXPECT_EQ(modeOf(data), 0700);
  EXPECT_EQ(modeOf(data + "/tls"), 0700);
  EXPECT_EQ(modeOf(data + "/service.db"), 0600);
  // SQLite keeps the -wal and -shm files beside an open database and normally removes them on the
  // last close, so they are checked before the stop.
  EXPECT_EQ(modeOf(data + "/service.db-wal"), 0600);
  EXPECT_EQ(modeOf(data + "/service.db-shm"), 0600);
  EXPECT_EQ(modeOf(log), 0600);
  // Stopped first, so the process is not still using the folder while it is deleted.
  service.stop();
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace veltrin::testing
