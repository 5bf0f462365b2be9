#pragma once
// A recording shell for the mentions and favourites tabs, and a responder that scripts the replies of
// one kind of request and records each request's method, URL and body.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/variants/VariantsAppServices.h"
#include "platform/foundation/URL.h"
#include "platform/net/TestResponder.h"
#include "timeline/TimelineTestSupport.h"

namespace veltrin::testing {

class RecordingVariantsShell : public VariantsAppServices {
 public:
  RecordingVariantsShell() { VariantsAppServices::setDelegate(this); }
  ~RecordingVariantsShell() override { VariantsAppServices::setDelegate(nullptr); }
  RecordingVariantsShell(const RecordingVariantsShell&) = delete;
  RecordingVariantsShell& operator=(const RecordingVariantsShell&) = delete;

  TimelineList& mentions() override { return mentionList; }
  TimelineList& favorites() override { return faveList; }
  void openComposer(platform::ui::ViewController&, std::weak_ptr<ComposeViewDelegate> delegate) override {
    composers.push_back(std::move(delegate));
  }

  TimelineList mentionList;
  TimelineList faveList;
  std::vector<std::weak_ptr<ComposeViewDelegate>> composers;
};

// Answers requests whose URL holds `fragment` from a queue (an empty array when it runs dry).
class ScriptedRequests {
 public:
  struct Seen {
    std::string method, url, body;
  };
  explicit ScriptedRequests(std::string fragment) : fragment_(std::move(fragment)) {
    id_ = platform::net::TestResponder::install([this](const platform::net::URLRequest& request)
                                                    -> std::optional<platform::net::TestResponder::Response> {
      const std::string url = request.url().absoluteString();
      if (url.find(fragment_) == std::string::npos) return std::nullopt;
      const auto& body = request.httpBody();
      requests.push_back({request.httpMethod(), url, std::string(body.begin(), body.end())});
      if (replies.empty()) return platform::net::TestResponder::Response::text(200, "[]", "application/json");
      auto reply = replies.front();
      replies.erase(replies.begin());
      return reply;
    });
  }
  ~ScriptedRequests() { platform::net::TestResponder::remove(id_); }
  void reply(const std::string& json, int status = 200) {
    replies.push_back(platform::net::TestResponder::Response::text(status, json, "application/json"));
  }
  std::optional<std::string> param(std::size_t index, const std::string& name) const {
    auto url = platform::foundation::URL::parse(requests.at(index).url);
    std::string query = url ? url->query() : std::string();
    std::size_t at = 0;
    while (at <= query.size()) {
      std::size_t end = query.find('&', at);
      if (end == std::string::npos) end = query.size();
      std::string pair = query.substr(at, end - at);
      if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
      at = end + 1;
    }
    return std::nullopt;
  }

  std::vector<Seen> requests;
  std::vector<platform::net::TestResponder::Response> replies;

 private:
  std::string fragment_;
  int id_ = 0;
};

// A temporary home, fresh settings, the virtual clock and recording shells for a screen test. With a
// host, requests go to it (answered in-process); without one the test points them elsewhere.
class ScreenTestBase : public ::testing::Test {
 protected:
  explicit ScreenTestBase(std::string host = "api.screens.test", double start = 1300000000)
      : clock(start), host_(std::move(host)) {}
  void SetUp() override {
    platform::foundation::Paths::reset();
    platform::foundation::UserDefaults::resetStandardUserDefaults();
    if (!host_.empty()) setenv("VELTRIN_SERVICE_HOST", host_.c_str(), 1);
  }
  // Screens go first: they still reach the shells while they are released.
  void TearDown() override {
    shell.db.reset();
    if (!host_.empty()) unsetenv("VELTRIN_SERVICE_HOST");
    platform::foundation::UserDefaults::resetStandardUserDefaults();
    platform::foundation::Paths::reset();
  }
  template <typename Screen>
  void settle(const std::shared_ptr<Screen>& screen, double seconds = 20) {
    ASSERT_TRUE(clock.runUntil([&] { return !screen->twitterClient; }, seconds)) << "no reply arrived";
  }

  TempHome home;
  VirtualClock clock;
  FakeAppShell api;
  RecordingTimelineShell shell;
  RecordingVariantsShell variants;

 private:
  std::string host_;
};

// A status dictionary marked as a favourite or not.
inline std::string faveJSON(std::uint64_t id, bool favorited) {
  std::string json = statusJSON(id);
  const std::string flag = "\"favorited\":false";
  json.replace(json.find(flag), flag.size(), favorited ? "\"favorited\":true" : "\"favorited\":false");
  return json;
}

inline std::string faveListJSON(const std::vector<std::uint64_t>& ids) {
  std::string out = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + faveJSON(ids[i], true);
  return out + "]";
}

}  // namespace veltrin::testing
