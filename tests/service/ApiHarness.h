#pragma once
// An in-process service on free ports with a fresh data folder, and signed requests to it made with
// the tests' own signer.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestSigner.h"
#include "service/Server.h"

namespace veltrin::service::testing {

struct Reply {
  int status = 0;
  std::string body;
  httplib::Headers headers;
  nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

using Params = std::vector<std::pair<std::string, std::string>>;

class ApiHarness {
 public:
  ApiHarness();
  // A service started with options of the test's own.
  explicit ApiHarness(const std::function<void(ServiceOptions&)>& adjust);
  ~ApiHarness();

  Server& server() { return *server_; }
  std::string consumerKey() const;
  std::string consumerSecret() const;
  const std::string& error() const { return error_; }
  bool started() const { return started_; }

  // The access token of a demo account, by xAuth over https.
  Reply xAuth(const std::string& screenName, const std::string& password);
  TestSigner signerFor(const std::string& tokenText);
  TestSigner demoSigner(int index = 0);

  // Signed requests; params go into the query (GET) or a form body (POST).
  Reply get(const TestSigner& signer, const std::string& path, const Params& params = {}, bool secure = false);
  Reply post(const TestSigner& signer, const std::string& path, const Params& params = {}, bool secure = false);
  Reply raw(const std::string& method, const std::string& path, const httplib::Headers& headers,
            const std::string& body = "", const std::string& contentType = "", bool secure = false);

  static std::string formEncode(const Params& params);
  // "a=1&b=%20" as decoded pairs.
  static Params parseForm(const std::string& text);
  static std::string header(const Reply& reply, const std::string& name);
  std::string nextNonce();

 private:
  std::unique_ptr<httplib::Client> client(bool secure);

  std::string folder_;
  std::unique_ptr<Server> server_;
  std::string error_;
  bool started_ = false;
  int nonce_ = 0;
  std::vector<std::string> demoTokens_;
};

}  // namespace veltrin::service::testing
