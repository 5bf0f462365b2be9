#pragma once
// Helpers of the outside-service client tests: a recording shell, a recording target, the stand-in
// service started once per suite with its demo account signed in, and small file and HTTP helpers.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/api/AppShellServices.h"
#include "Classes/http/HTTPRequest.h"
#include "Classes/services/MediaClientDelegate.h"
#include "Classes/services/ReadLaterClientDelegate.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/URL.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/View.h"
#include "FakeMediaApp.h"
#include "support/DemoSignIn.h"
#include "support/ResetDefaults.h"
#include "support/ServiceFixture.h"
#include "support/StandInAddress.h"
#include "support/TempHome.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {

// One callback as a target heard it: its name and its texts.
struct Heard {
  std::string name;
  std::string first;
  std::string second;
  bool operator==(const Heard&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Heard& h) {
  return out << h.name << "(" << h.first << ", " << h.second << ")";
}

class RecordingTarget : public MediaClientDelegate, public ReadLaterClientDelegate {
 public:
  std::vector<Heard> heard;

  void twitPicClientDidPost(TwitPicClient&, const std::string& a) override { add("twitPicClientDidPost", a); }
  void twitPicClientDidFail(TwitPicClient&, const std::string& a, const std::string& b) override { add("twitPicClientDidFail", a, b); }
  void YFrogClientDidPost(YFrogClient&, const std::string& a) override { add("YFrogClientDidPost", a); }
  void YFrogClientDidFail(YFrogClient&, const std::string& a, const std::string& b) override { add("YFrogClientDidFail", a, b); }
  void YFrogVideoClientDidPost(YFrogClient&, const std::string& a) override { add("YFrogVideoClientDidPost", a); }
  void YFrogVideoClientDidFail(YFrogClient&, const std::string& a, const std::string& b) override { add("YFrogVideoClientDidFail", a, b); }
  void PosterousDidPost(Posterous&, const std::string& a) override { add("PosterousDidPost", a); }
  void PosterousDidFail(Posterous&, const std::string& a, const std::string& b) override { add("PosterousDidFail", a, b); }
  void PosterousVideoDidPost(Posterous&, const std::string& a) override { add("PosterousVideoDidPost", a); }
  void PosterousVideoDidFail(Posterous&, const std::string& a, const std::string& b) override { add("PosterousVideoDidFail", a, b); }
  void RealTwitVidClientDidPost(RealTwitVidClient&, const std::string& a) override { add("RealTwitVidClientDidPost", a); }
  void RealTwitVidClientDidFail(RealTwitVidClient&, const std::string& a, const std::string& b) override { add("RealTwitVidClientDidFail", a, b); }
  void mobyClientDidPost(MobyClient&, const std::string& a) override { add("mobyClientDidPost", a); }
  void mobyClientDidFail(MobyClient&, const std::string& a, const std::string& b) override { add("mobyClientDidFail", a, b); }
  void mobyClientVideoDidPost(MobyClient&, const std::string& a) override { add("mobyClientVideoDidPost", a); }
  void mobyClientVideoDidFail(MobyClient&, const std::string& a, const std::string& b) override { add("mobyClientVideoDidFail", a, b); }
  void TwitGooClientDidPost(TwitGoo&, const std::string& a) override { add("TwitGooClientDidPost", a); }
  void TwitGooClientDidFail(TwitGoo&, const std::string& a, const std::string& b) override { add("TwitGooClientDidFail", a, b); }
  void TwitVidClientDidPost(TwitVidClient&, const std::string& a) override { add("TwitVidClientDidPost", a); }
  void TwitVidClientDidFail(TwitVidClient&, const std::string& a, const std::string& b) override { add("TwitVidClientDidFail", a, b); }
  void PosterousVideoDidPost(PosterousVideo&, const std::string& a) override { add("PosterousVideoDidPost", a); }
  void PosterousVideoDidFail(PosterousVideo&, const std::string& a, const std::string& b) override { add("PosterousVideoDidFail", a, b); }
  void TwitLongerClientDidFail(TwitLongerClient&, const std::string& a, const std::string& b) override { add("TwitLongerClientDidFail", a, b); }

  void instaPaperDidSucceed(const std::string& a) override { add("instaPaperDidSucceed", a); }
  void InstaPaperDidFail(const std::string& a) override { add("InstaPaperDidFail", a); }
  void ReadItLaterDidSucceed(const std::string& a) override { add("ReadItLaterDidSucceed", a); }
  void ReadItLaterDidFail(const std::string& a) override { add("ReadItLaterDidFail", a); }

  void add(const std::string& name, const std::string& a, const std::string& b = {}) { heard.push_back({name, a, b}); }
};

// A whole HTTP reply for a scripted host, closing the connection after it.
inline std::string scriptedReply(const std::string& status, const std::string& body, const std::string& type) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// Writes bytes to a new file in the folder and returns its path.
inline std::string writeFile(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::string path = folder + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// A small QuickTime file: an "ftyp" box the hosts recognise, then filler.
inline std::string videoBytes(std::size_t size) {
  std::string bytes("\0\0\0\x14" "ftypqt  \0\0\0\0qt  ", 20);
  for (std::size_t i = bytes.size(); i < size; ++i) bytes.push_back(static_cast<char>('a' + i % 23));
  return bytes;
}

// The output of a shell command (its standard output), run to its end.
inline std::string commandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  ::pclose(pipe);
  return out;
}

inline std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

// One GET, synchronously: the body, or "(failed)".
inline std::string fetch(const std::string& url) {
  auto request = HTTPRequest::requestWithURL(platform::foundation::URL::parse(url));
  request->startSynchronous();
  if (request->error() || request->responseStatusCode() != 200) return "(failed)";
  auto data = request->responseData();
  return data ? std::string(data->begin(), data->end()) : std::string();
}

// The stand-in service, started once for a suite, with its first demo account signed in.
class StandInSuite : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    service_ = new ServiceFixture();
    std::string error;
    if (!service_->start(&error)) startError_ = error;
  }
  static void TearDownTestSuite() {
    delete service_;
    service_ = nullptr;
  }

 protected:
  void SetUp() override {
    ASSERT_TRUE(startError_.empty()) << startError_;
    veltrin::testing::followDataHome();
    platform::net::NetworkActivity::reset();
    address_.pointAt(*service_);
  }
  void TearDown() override {
    // The shown alerts are the platform's, kept past the case: one left up (a picker's "Loading Contacts")
    // would take the next case's taps.
    for (const auto& alert : platform::ui::AlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
    address_.restore();
    HTTPRequest::expirePersistentConnections();
    veltrin::testing::followDataHome();
  }

  const ServiceFixture& service() const { return *service_; }
  const ServiceFixture::DemoAccount& demo(std::size_t index = 0) const { return service_->demoAccounts().at(index); }

  // The stored token text of a demo account, signed in over xAuth.
  std::string signIn(std::size_t index = 0) {
    std::string failure;
    std::string token = demoAccessToken(clock_, demo(index), &failure);
    EXPECT_FALSE(token.empty()) << failure;
    return token;
  }
  void signInAs(std::size_t index = 0) {
    app_.tokenInfo = signIn(index);
    app_.username = demo(index).screenName;
  }

  // A query of the stand-in's database through the sqlite3 program; rows as lines, columns by "|".
  std::string query(const std::string& sql) const {
    return commandOutput("sqlite3 " + shellQuote(service_->dataFolder() + "/data/service.db") + " " + shellQuote(sql) +
                         " 2>&1");
  }

  // Waits for a condition that another thread may change: the main loop alone may have nothing to wake it.
  bool waitFor(const std::function<bool()>& done, double seconds = 30) {
    for (double waited = 0; waited < seconds; waited += 0.01) {
      if (clock_.runUntil(done, 0.01)) return true;
    }
    return done();
  }
  // Runs the main loop until the target heard `count` callbacks (and a little after, to catch extras).
  bool waitForCallbacks(const RecordingTarget& target, std::size_t count = 1, double seconds = 30) {
    bool done = waitFor([&] { return target.heard.size() >= count; }, seconds);
    clock_.runUntil([] { return false; }, 0.05);
    return done;
  }

  TempHome home_;
  // Virtual time that starts at the real time: the service checks OAuth time stamps.
  VirtualClock clock_{static_cast<double>(std::time(nullptr))};
  FakeMediaApp app_;
  StandInAddress address_;

  static inline ServiceFixture* service_ = nullptr;
  static inline std::string startError_;
};

}  // namespace veltrin::testing
