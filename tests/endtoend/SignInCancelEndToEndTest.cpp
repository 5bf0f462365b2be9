// Cancel on the sign-in sheet while its request token is still on the way, on a real window: whatever the
// host does with the request (the stand-in holds it, a host accepts and never answers, a host sends a byte
// a second) and however soon Cancel comes, the program keeps answering: a tab clicked next is selected, and
// a frame showing its change reaches the X screen in time, long before any of those hosts would have let a
// Cancel that waited for the exchange go.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <httplib.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include "EndToEndFixture.h"
#include "support/LoopbackServer.h"
#include "support/TestCertificates.h"

namespace veltrin::endtoend {
namespace {

// A loopback port that takes connections and never says a word: bound and listening here, never accepted.
class SilentHost {
 public:
  SilentHost() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 64) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~SilentHost() {
    if (fd_ >= 0) ::close(fd_);
  }
  SilentHost(const SilentHost&) = delete;
  SilentHost& operator=(const SilentHost&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// An https host that answers a request token's request with a byte a second, for as long as it is asked.
class TricklingHost {
 public:
  TricklingHost() : server_(certificates().serverCertFile, certificates().serverKeyFile) {
    server_.server().Post("/oauth/request_token", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
        std::unique_lock lock(mutex_);
        if (stopped_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_; })) return false;
        lock.unlock();
        return sink.write("o", 1);
      });
    });
    server_.start();
  }
  ~TricklingHost() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      stopped_.notify_all();
    }
    server_.stop();
  }
  int port() const { return server_.port(); }
  static const testing::TestCertificates& certificates() { return testing::TestCertificates::shared(); }

 private:
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  testing::LoopbackServer server_;
};

class SignInCancelEndToEndTest : public WindowedEndToEndFixture {
 protected:
  // How soon a clicked tab's change must show on the X screen: a Cancel that waited for its exchange would
  // hold the window for the silent host's 30 s time-out at the least; a loaded machine took up to 5 s.
  static constexpr int kAnswerMs = 10000;
  void SetUp() override {
    WindowedEndToEndFixture::SetUp();
    std::string error;
    ASSERT_TRUE(service_.restart(&error, {"--slow", "/oauth/request_token=600000"})) << error;
    ASSERT_GT(silent_.port(), 0);
    // The child trusts the stand-in's authority and the one that signed the trickling host's certificate.
    bothAuthorities_ = parentHome_.path() + "/authorities.pem";
    std::ofstream out(bothAuthorities_);
    for (const std::string& path : {service_.caPath(), TricklingHost::certificates().caFile})
      out << std::ifstream(path).rdbuf() << "\n";
  }

  SilentHost silent_;
  TricklingHost trickling_;
  std::string bothAuthorities_;
};

TEST_F(SignInCancelEndToEndTest, ATabAnswersAtOnceAfterCancelWhateverTheHostDoesWithTheRequestToken) {
  const std::string hosts = "stand-in=" + service_.tlsHost() + ",silent=127.0.0.1:" + std::to_string(silent_.port()) +
                            ",trickling=127.0.0.1:" + std::to_string(trickling_.port());
  auto more = windowedChild();
  more.push_back({"VELTRIN_E2E_SIGNIN_HOSTS", hosts});
  more.push_back({"VELTRIN_SERVICE_CA", bothAuthorities_});
  auto child = startChild("sign-in-cancel", kPagesOf50, more);
  EXPECT_EQ(expectLine(*child, "window"), "");
  for (const char* host : {"stand-in", "silent", "trickling"}) {
    for (const char* pause : {"0ms", "200ms", "2000ms"}) {
      const std::string what = std::string(host) + " " + pause;
      SCOPED_TRACE(what);
      const std::string told = expectLine(*child, "case " + what + " tab ");
      RecordProperty(std::string(host) + "_" + pause, told);
      std::istringstream line(told);
      std::string seen, selected;
      line >> seen >> selected;
      if (selected == "not") line >> selected;
      EXPECT_EQ(selected, "selected") << told;
      // What the window does counts: the click took effect and a frame showing it reached the X screen in time.
      ASSERT_NE(seen, "unseen") << "the tab's change never showed on the X screen";
      EXPECT_LT(std::atoi(seen.c_str()), kAnswerMs) << "the tab's change showed only after " << seen;
    }
  }
  EXPECT_EQ(expectLine(*child, "done"), "");
  expectCleanExit(*child);
  // The stand-in was asked and holds the requests still: the sheets went without waiting for it.
  EXPECT_TRUE(service_.printed("HOLDING /oauth/request_token"));
}

}  // namespace
}  // namespace veltrin::endtoend
