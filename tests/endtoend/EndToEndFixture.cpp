/*
 * Runs the end-to-end tests' moving parts: a loopback service, child processes that share one data
 * home, and checks on what they print and leave in the cache. startService comes first, since the
 * helpers that start children or talk to the service take its demo accounts and addresses. A
 * refresh goes through startChild, is read back line by line with expectLine, and ends in
 * expectCleanExit. TearDown puts the process-wide certificate setting back and clears the host
 * variables, so one test's service does not reach into the next.
 */
#include "EndToEndFixture.h"

#include <cstdlib>

#include "platform/foundation/Paths.h"
#include "platform/net/ConnectionPool.h"
#include "platform/net/Transport.h"
#include "support/LoopbackProcess.h"
#include "support/ResetDefaults.h"

namespace veltrin::endtoend {

std::vector<std::uint64_t> statusIDs(const std::vector<CachedRow>& rows) {
  std::vector<std::uint64_t> ids;
  for (const auto& row : rows)
    if (!row.gap) ids.push_back(row.id);
  return ids;
}

void EndToEndFixture::startService(const std::vector<std::string>& arguments) {
  veltrin::testing::followDataHome();
  std::string error;
  ASSERT_TRUE(service_.start(&error, arguments)) << error;
  // Set only once the start has succeeded: TearDown then knows that previousCA_ holds a saved
  // value and may be put back.
  serviceStarted_ = true;
  previousCA_ = platform::net::Transport::extraCAFile();
  platform::net::Transport::setExtraCAFile(service_.caPath());
  ::setenv("VELTRIN_SERVICE_HOST", service_.host().c_str(), 1);
  ::setenv("VELTRIN_SERVICE_TLS_HOST", service_.tlsHost().c_str(), 1);
  accounts_ = std::make_unique<ServiceAccounts>(service_);
  // Index 0 signs in the children and reads the home timeline, index 1 does the posting, so two
  // accounts are the least that works.
  ASSERT_GE(service_.demoAccounts().size(), 2u);
}

void EndToEndFixture::TearDown() {
  accounts_.reset();
  platform::net::ConnectionPool::current().closeAll();
  if (serviceStarted_) platform::net::Transport::setExtraCAFile(previousCA_);
  ::unsetenv("VELTRIN_SERVICE_HOST");
  ::unsetenv("VELTRIN_SERVICE_TLS_HOST");
  veltrin::testing::followDataHome();
}

std::unique_ptr<ChildProcess> EndToEndFixture::startChild(const std::string& scenario, const std::string& settings,
                                                          const std::vector<std::pair<std::string, std::string>>& more) {
  auto child = std::make_unique<ChildProcess>();
  const auto& demo = service_.demoAccounts().at(0);
  std::string error;
  std::vector<std::pair<std::string, std::string>> environment = {{"VELTRIN_HOME", childHome_.path()},
                                                                  {"VELTRIN_SERVICE_HOST", service_.host()},
                                                                  {"VELTRIN_SERVICE_TLS_HOST", service_.tlsHost()},
                                                                  {"VELTRIN_SERVICE_CA", service_.caPath()},
                                                                  {"VELTRIN_DEMO_SCREEN_NAME", demo.screenName},
                                                                  {"VELTRIN_DEMO_PASSWORD", demo.password},
                                                                  {"VELTRIN_E2E_SETTINGS", settings}};
  // Appended after the defaults because `more` may repeat a name: refreshAs passes its own screen
  // name and password, and gets its account only if the later entry wins.
  environment.insert(environment.end(), more.begin(), more.end());
  bool started = child->start(scenario, environment, &error);
  // Not fatal, as a function that returns a value cannot use ASSERT; the caller gets the child
  // even when it did not start.
  EXPECT_TRUE(started) << error;
  return child;
}

void EndToEndFixture::refreshAs(int index) {
  // An index outside the list throws here; -1 becomes a huge size and throws too.
  const auto& account = service_.demoAccounts().at(static_cast<std::size_t>(index));
  auto child = startChild("refresh", kPagesOf50,
                          {{"VELTRIN_DEMO_SCREEN_NAME", account.screenName}, {"VELTRIN_DEMO_PASSWORD", account.password}});
  expectLine(*child, "rows ");
  expectCleanExit(*child);
}

std::string EndToEndFixture::expectLine(ChildProcess& child, const std::string& prefix, double seconds) {
  std::string line;
  if (!child.awaitLine(prefix, &line, seconds)) {
    ADD_FAILURE() << "the child never said \"" << prefix << "\"; its last line: \"" << child.lastLine()
                  << "\"; all it said:\n"
                  << child.transcript();
    // Empty also stands for a line that is nothing but the prefix; the recorded failure tells the
    // two apart, and the caller runs on.
    return {};
  }
  return line.substr(prefix.size());
}

void EndToEndFixture::expectCleanExit(ChildProcess& child) {
  EXPECT_EQ(expectLine(child, "exit "), "0");
  EXPECT_EQ(child.wait(), 0) << child.transcript();
  // Searching back from position 0 matches only at a line's start: "failed to load" is caught, "it
  // failed" is not.
  for (const auto& line : child.lines()) EXPECT_EQ(line.rfind("failed", 0), std::string::npos) << line;
}

std::vector<CachedRow> EndToEndFixture::runRefresh(const std::string& settings) {
  auto child = startChild("refresh", settings);
  std::string rows = expectLine(*child, "rows ");
  expectCleanExit(*child);
  // Without a rows line there is nothing to parse, and the failure is already recorded.
  return rows.empty() ? std::vector<CachedRow>{} : parseRows(rows);
}

// Matches startChild's own list except for VELTRIN_E2E_SETTINGS, so a change to one usually
// belongs in both.
std::vector<std::pair<std::string, std::string>> EndToEndFixture::programEnvironment() const {
  const auto& demo = service_.demoAccounts().at(0);
  return {{"VELTRIN_HOME", childHome_.path()},
          {"VELTRIN_SERVICE_HOST", service_.host()},
          {"VELTRIN_SERVICE_TLS_HOST", service_.tlsHost()},
          {"VELTRIN_SERVICE_CA", service_.caPath()},
          {"VELTRIN_DEMO_SCREEN_NAME", demo.screenName},
          {"VELTRIN_DEMO_PASSWORD", demo.password}};
}

std::vector<CachedRow> EndToEndFixture::firstRun(int pageSize, const std::string& settings) {
  auto rows = runRefresh(settings);
  EXPECT_EQ(rows.size(), static_cast<std::size_t>(pageSize));
  // The size above counts gap rows and statusIDs drops them: 49 statuses and a gap make 50 rows,
  // yet fail against 50 IDs from the service.
  EXPECT_EQ(statusIDs(rows), serviceHome(pageSize));
  return rows;
}

void EndToEndFixture::handOver(const std::string& url) {
  ChildProcess program;
  std::string error;
  // Only the data home is passed, since sharing it is what leads this second start to the running
  // program.
  ASSERT_TRUE(program.startProgram(std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin", {url},
                                   {{"VELTRIN_HOME", childHome_.path()}}, &error))
      << error;
  EXPECT_EQ(expectLine(program, "Veltrin HD is already open"), " for this data home; handed it the URL.");
  EXPECT_EQ(program.wait(), 0) << program.transcript();
}

void EndToEndFixture::expectFilesWhole(const std::string& when) {
  EXPECT_EQ(integrityOf(cachePath()), "ok") << when;
  EXPECT_EQ(integrityOf(accountsPath()), "ok") << when;
}

std::vector<CachedRow> EndToEndFixture::restoredFromCache() const {
  auto rows = cachedRows();
  // Cut before the gaps are dropped, so a gap in 50th place goes and 49 rows remain; the 51st
  // never moves up.
  if (rows.size() > 50) rows.resize(50);
  if (!rows.empty() && rows.front().gap) rows.erase(rows.begin());
  // Checked for empty again, as a lone gap row is already gone by now.
  if (!rows.empty() && rows.back().gap) rows.pop_back();
  return rows;
}

std::vector<std::uint64_t> EndToEndFixture::post(int count, const std::string& prefix) {
  std::string error;
  auto ids = accounts_->post(1, count, prefix, &error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(ids.size(), static_cast<std::size_t>(count));
  return ids;
}

std::vector<std::uint64_t> EndToEndFixture::serviceHome(int count, std::uint64_t maxID) {
  std::string error;
  auto ids = accounts_->homeTimeline(0, count, &error, maxID);
  EXPECT_EQ(error, "");
  return ids;
}

std::vector<std::pair<std::string, std::string>> WindowedEndToEndFixture::windowedChild() {
  return {{"VELTRIN_E2E_WINDOWED", "1"},
          // The engine's own sandbox needs namespaces a test machine may not give.
          {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1"},
          {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
          {"LIBGL_ALWAYS_SOFTWARE", "1"}};
}

void WindowedEndToEndFixture::SetUp() {
  // Checked before anything starts; TearDown still runs after this failure and finds
  // serviceStarted_ false.
  if (testing::LoopbackProcess::findProgram("xdotool").empty()) GTEST_FAIL() << "xdotool is not installed (scripts/install-deps)";
  startService();
  std::string error;
  ASSERT_TRUE(display_.start(&error, 60)) << error;
  ASSERT_TRUE(bus_.start(&error)) << error;
}

}  // namespace veltrin::endtoend
