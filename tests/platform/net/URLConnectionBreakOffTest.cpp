// The program's end breaks off a load under way on a thread of the program's own, against a host that
// accepts and never answers: the thread hears a cancelled load at once, instead of waiting out the request's
// time-out, and ends, so the exit's wait for the program's threads is met.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/net/URLConnection.h"
#include "platform/net/URLError.h"
#include "support/BoundedWait.h"
#include "support/ScriptedSocketServer.h"

namespace platform::net {
namespace {

using foundation::ProgramEnd;
using veltrin::testing::ScriptedSocketServer;

// How a thread waits for its load: what it heard, as a URL error code (0 for none).
using Load = std::function<long long(const URLRequest&)>;

long long synchronously(const URLRequest& request) {
  std::optional<HTTPURLResponse> response;
  std::optional<foundation::Error> error;
  URLConnection::sendSynchronousRequest(request, &response, &error);
  return error ? error->code : 0;
}

long long onItsOwnLoop(const URLRequest& request) {
  struct Heard : URLConnectionDelegate {
    long long code = 0;
    bool ended = false;
    void didFinishLoading(URLConnection&) override { ended = true; }
    void didFailWithError(URLConnection&, const foundation::Error& error) override {
      code = error.code;
      ended = true;
    }
  };
  auto heard = std::make_shared<Heard>();
  auto connection = URLConnection::create(request, heard);
  foundation::RunLoop::current().runUntil([&] { return heard->ended; }, 600);
  return heard->code;
}

TEST(URLConnectionBreakOffTest, TheProgramsEndBreaksOffALoadOnAThreadOfItsOwn) {
  const std::vector<std::pair<const char*, Load>> loads = {{"synchronous", synchronously}, {"on its own loop", onItsOwnLoop}};
  for (const auto& [label, load] : loads) {
    SCOPED_TRACE(label);
    ScriptedSocketServer host({ScriptedSocketServer::Step::readRequest(), ScriptedSocketServer::Step::hold()});
    auto request = URLRequest::create(host.url("/photo.jpg"));
    ASSERT_TRUE(request);
    request->setTimeoutInterval(600);
    auto heard = std::make_shared<std::atomic<long long>>(0);
    foundation::Thread::detach([request = *request, load = load, heard] { *heard = load(request); });
    ASSERT_TRUE(veltrin::testing::waitUntil([&] { return !host.requests().empty(); }, 60)) << "the load never reached the host";
    ProgramEnd::breakOffAll();
    EXPECT_TRUE(ProgramEnd::waitForThreads(60)) << "the thread still waits on its load";
    EXPECT_EQ(*heard, URLError::Cancelled);
  }
}

}  // namespace
}  // namespace platform::net
