/*
 * Runs the service inside the test process on a temporary data folder and sends it plain or signed
 * HTTP requests. The constructor picks the folder and key file, then starts the server and records
 * the outcome, so callers look at started() before anything else. get() and post() sign a request
 * and pass it to raw(), which opens a new client for each call. xAuth() trades a name and password
 * for token text, signerFor() turns that text into a signer, and demoSigner() keeps the texts for
 * later calls.
 */
#include "ApiHarness.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

namespace veltrin::service::testing {
namespace {

// VELTRIN_RESOURCES wins only if its folder holds a keys.plist. Otherwise the source tree's copy
// is named, looked up from the working directory when VELTRIN_SOURCE_DIR is unset, and without a
// check that it exists.
std::string keysPath() {
  if (const char* r = std::getenv("VELTRIN_RESOURCES")) {
    if (std::filesystem::exists(std::string(r) + "/keys.plist")) return std::string(r) + "/keys.plist";
  }
  const char* source = std::getenv("VELTRIN_SOURCE_DIR");
  return std::string(source ? source : ".") + "/resources/keys.plist";
}

// The first pair of that name wins. A missing name gives "", so the text of a failed sign-in
// yields a signer with an empty token, and the failure shows up only in the reply to a later
// request.
std::string pairValue(const std::string& text, const std::string& name) {
  for (const auto& [key, value] : ApiHarness::parseForm(text)) {
    if (key == name) return value;
  }
  return {};
}

}  // namespace

ApiHarness::ApiHarness() : ApiHarness(std::function<void(ServiceOptions&)>()) {}

ApiHarness::ApiHarness(const std::function<void(ServiceOptions&)>& adjust) {
  static int counter = 0;
  // The process id keeps test programs running side by side apart, and the counter keeps harnesses
  // of one process apart.
  folder_ = (std::filesystem::temp_directory_path() /
             ("veltrin-api-" + std::to_string(::getpid()) + "-" + std::to_string(++counter))).string();
  ServiceOptions options;
  options.dataFolder = folder_;
  options.keysPath = keysPath();
  // Called after the defaults are set, so a test can override them. The destructor still removes
  // folder_, even if the test chose another dataFolder.
  if (adjust) adjust(options);
  server_ = std::make_unique<Server>(options);
  started_ = server_->start(&error_);
}

ApiHarness::~ApiHarness() {
  // The server must be gone before its data folder is deleted. The error_code overload keeps a
  // failed removal from throwing out of the destructor.
  server_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string ApiHarness::consumerKey() const { return *server_->keys().value("ConsumerKey"); }
std::string ApiHarness::consumerSecret() const { return *server_->keys().value("ConsumerSecret"); }

std::string ApiHarness::nextNonce() { return "nonce-" + std::to_string(::getpid()) + "-" + std::to_string(++nonce_); }

std::unique_ptr<httplib::Client> ApiHarness::client(bool secure) {
  auto c = std::make_unique<httplib::Client>((secure ? "https://" : "http://") +
                                             (secure ? server_->tlsAddress() : server_->address()));
  if (secure) {
    c->set_ca_cert_path(server_->caPath().c_str());
    c->enable_server_certificate_verification(true);
  }
  c->set_read_timeout(60, 0);
  return c;
}

std::string ApiHarness::formEncode(const Params& params) {
  std::string out;
  for (const auto& [k, v] : params) out += (out.empty() ? "" : "&") + TestSigner::encode(k) + "=" + TestSigner::encode(v);
  return out;
}

Params ApiHarness::parseForm(const std::string& text) {
  Params out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    size_t eq = piece.find('=');
    // A piece without "=" is dropped, and only the first "=" splits: "a=1&b&c=2=3" gives (a, 1)
    // and (c, 2=3). Keys stay undecoded, and a "+" in a value stays a plus.
    if (eq != std::string::npos) {
      out.emplace_back(piece.substr(0, eq), httplib::detail::decode_url(piece.substr(eq + 1), false));
    }
    start = end + 1;
  }
  return out;
}

std::string ApiHarness::header(const Reply& reply, const std::string& name) {
  auto it = reply.headers.find(name);
  return it == reply.headers.end() ? std::string() : it->second;
}

Reply ApiHarness::raw(const std::string& method, const std::string& path, const httplib::Headers& headers,
                      const std::string& body, const std::string& contentType, bool secure) {
  auto c = client(secure);
  // Any method other than GET and PUT is sent as a POST, and a GET ignores body and contentType.
  httplib::Result result = method == "GET"   ? c->Get(path.c_str(), headers)
                           : method == "PUT" ? c->Put(path.c_str(), headers, body, contentType.c_str())
                                             : c->Post(path.c_str(), headers, body, contentType.c_str());
  // When no response arrives, the Reply keeps status 0, so a status check fails instead of the
  // test crashing.
  Reply reply;
  if (result) {
    reply.status = result->status;
    reply.body = result->body;
    reply.headers = result->headers;
  }
  return reply;
}

Reply ApiHarness::get(const TestSigner& signer, const std::string& path, const Params& params, bool secure) {
  // The signature covers scheme and address, so `secure` must pick the same pair here as in
  // client(). The query is left out of this URL because params go to the signer separately.
  std::string url = (secure ? "https://" + server_->tlsAddress() : "http://" + server_->address()) + path;
  httplib::Headers headers = {{"Authorization", signer.header("GET", url, params, nextNonce(), std::time(nullptr))}};
  std::string query = formEncode(params);
  return raw("GET", path + (query.empty() ? "" : "?" + query), headers, "", "", secure);
}

Reply ApiHarness::post(const TestSigner& signer, const std::string& path, const Params& params, bool secure) {
  std::string url = (secure ? "https://" + server_->tlsAddress() : "http://" + server_->address()) + path;
  httplib::Headers headers = {{"Authorization", signer.header("POST", url, params, nextNonce(), std::time(nullptr))}};
  return raw("POST", path, headers, formEncode(params), "application/x-www-form-urlencoded", secure);
}

Reply ApiHarness::xAuth(const std::string& screenName, const std::string& password) {
  TestSigner consumer{consumerKey(), consumerSecret(), "", ""};
  return post(consumer, "/oauth/access_token",
              {{"x_auth_mode", "client_auth"}, {"x_auth_username", screenName}, {"x_auth_password", password}}, true);
}

TestSigner ApiHarness::signerFor(const std::string& tokenText) {
  return {consumerKey(), consumerSecret(), pairValue(tokenText, "oauth_token"), pairValue(tokenText, "oauth_token_secret")};
}

TestSigner ApiHarness::demoSigner(int index) {
  // The first call signs in every demo account, in demoAccounts() order, so that index means the
  // same in both lists. The index isn't checked against their number.
  if (demoTokens_.empty()) {
    for (const auto& account : server_->demoAccounts()) demoTokens_.push_back(xAuth(account.screenName, account.password).body);
  }
  return signerFor(demoTokens_[static_cast<size_t>(index)]);
}

}  // namespace veltrin::service::testing
