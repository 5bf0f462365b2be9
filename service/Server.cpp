/*
 * Runs the service from start to stop. start loads the keys, opens and if needed seeds the
 * database, prepares the certificates, binds both ports and builds the router before the first
 * request is let in. handle runs on connection threads and applies the faults asked for before it
 * dispatches. requestMutex_ lets one request or tick at a time work on the store, while tickMutex_
 * guards stopping_ and releases_, with tickWake_ waking held requests and the tick thread. stop
 * ends these users of the store before closing it.
 */
#include "Server.h"

#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "ApiCall.h"
#include "CertificateAuthority.h"
#include "HttpListener.h"
#include "JsonRenderer.h"
#include "ListEndpoints.h"
#include "MediaEndpoints.h"
#include "MessageEndpoints.h"
#include "OAuthEndpoints.h"
#include "OAuthVerifier.h"
#include "OutsideServiceEndpoints.h"
#include "PrivateFiles.h"
#include "Router.h"
#include "SearchEndpoints.h"
#include "ServiceContext.h"
#include "StatusEndpoints.h"
#include "TimeFormat.h"
#include "TileEndpoints.h"
#include "TimelineEndpoints.h"
#include "UserEndpoints.h"

namespace veltrin::service {
namespace {

std::string executableFolder() {
  char buf[PATH_MAX];
  // readlink writes no terminating zero, so the path is built from the returned length. On failure
  // the folder is empty.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  std::string path(buf, static_cast<size_t>(n));
  return path.substr(0, path.find_last_of('/'));
}

// A folder of that name does not count; a symbolic link to a regular file does, since stat follows
// it.
bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Decides from method and path alone, so the limit is known without looking at the body. "PUT
// /render/upload/ab12" gets the video limit; "PUT /render/upload/ab/12" gets the ordinary one,
// because the slash is not alphanumeric.
size_t Server::bodyLimitFor(const std::string& method, const std::string& path) {
  static const char* const kVideoUploads[] = {"/yfrog/api/xauth_upload", "/posterous/api2/upload.json",
                                              "/posterous/api/upload", "/twitvid/api/upload", "/moby/api/2.0/upload.json"};
  if (method == "POST") {
    for (const char* upload : kVideoUploads) {
      if (path == upload) return kMaxVideoBodyBytes;
    }
  }
  // The render service's second step: "/render/upload/" and the upload's code.
  const std::string render = "/render/upload/";
  if (method == "PUT" && path.rfind(render, 0) == 0) {
    const std::string code = path.substr(render.size());
    if (!code.empty() && code.size() <= 16 &&
        std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c) != 0; })) {
      return kMaxVideoBodyBytes;
    }
  }
  return kMaxBodyBytes;
}

Server::Server(ServiceOptions options) : options_(std::move(options)) {}

Server::~Server() { stop(); }

std::vector<SeedGenerator::DemoAccount> Server::demoAccounts() const {
  // The time can be 0 because the demo accounts depend only on the seed.
  return SeedGenerator(options_.seed, 0).demoAccounts();
}

// A path given in the options is the only candidate. Otherwise the environment's folder comes
// first, then the one beside the program, then a folder set at build time. The first file that
// exists decides: if it cannot be used, that is an error and the later ones are not tried.
bool Server::loadKeys(std::string* error) {
  std::vector<std::string> candidates;
  if (!options_.keysPath.empty()) {
    candidates.push_back(options_.keysPath);
  } else {
    if (const char* resources = std::getenv("VELTRIN_RESOURCES")) candidates.push_back(std::string(resources) + "/keys.plist");
    candidates.push_back(executableFolder() + "/../resources/keys.plist");
#ifdef VELTRIN_SOURCE_RESOURCES
    candidates.push_back(std::string(VELTRIN_SOURCE_RESOURCES) + "/keys.plist");
#endif
  }
  for (const auto& path : candidates) {
    if (!fileExists(path)) continue;
    if (!keys_.load(path, error)) return false;
    // start dereferences both values without asking again, so it relies on this check.
    if (!keys_.value("ConsumerKey") || !keys_.value("ConsumerSecret")) {
      *error = path + " holds no ConsumerKey and ConsumerSecret";
      return false;
    }
    return true;
  }
  *error = "no keys file found (give --keys FILE)";
  return false;
}

bool Server::openData(std::string* error) {
  if (!PrivateFiles::folder(options_.dataFolder)) {
    *error = "cannot make the data folder " + options_.dataFolder;
    return false;
  }
  // SQLite gives its journal and WAL files the database's own mode.
  const std::string database = options_.dataFolder + "/service.db";
  // Has to be asked before PrivateFiles::file makes the file; afterwards the answer would always
  // be that it exists.
  const bool newData = !fileExists(database);
  if (!PrivateFiles::file(database)) {
    *error = "cannot make " + database;
    return false;
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) PrivateFiles::restrict(database + suffix);
  if (!store_.open(database, error)) return false;
  // Only a database made just now is filled from a copy, so existing data is never replaced by
  // one.
  if (newData && !options_.seededFrom.empty()) startFromSeededCopy();
  auto seeded = store_.meta("seed");
  // Compares the seed and the display names but not the counts, so asking for another number of
  // users or statuses leaves an existing database as it is unless regenerate is set.
  if (options_.regenerate || !seeded || *seeded != SeedGenerator::seedIdentity(options_.seed, options_.displayNames)) {
    SeedGenerator generator(options_.seed, TimeFormat::now(), options_.displayNames);
    if (!generator.generate(store_, options_.users, options_.statuses)) {
      *error = "cannot write the seed data";
      return false;
    }
  }
  return true;
}

// A copy is used only when it is this seed's data with these counts; anything else is dropped and seeded anew.
// Every time the seed makes is `now` less an offset, so moving them by the copy's age gives what seeding now would.
void Server::startFromSeededCopy() {
  // Without a copy the new database stays unseeded, and openData then generates the data.
  if (!store_.copyFrom(options_.seededFrom + "/service.db")) return;
  const auto generatedAt = store_.meta("generated_at");
  int64_t seededAt = 0;
  const bool same = store_.meta("seed") == SeedGenerator::seedIdentity(options_.seed, options_.displayNames) &&
                    store_.meta("seed_counts") == SeedGenerator::seedCounts(options_.users, options_.statuses) &&
                    generatedAt && ApiCall::parseSigned(*generatedAt, &seededAt);
  const int64_t now = TimeFormat::now();
  // If the copy was seeded at 1000 and now is 4600, times move by 3600: a status from 940 lands at
  // 4540, again 60 seconds before the present.
  if (!same || !store_.moveTimesBy(now - seededAt)) {
    store_.clearAll();
    return;
  }
  // The moved data now counts from this time. With the old stamp, a later copy of this database
  // would be moved too far.
  store_.setMeta("generated_at", std::to_string(now));
}

void Server::handle(httplib::Request& request, httplib::Response& response, bool secure) {
  // Faults asked for on the command line; a slow answer holds only its own connection's thread.
  if (auto slow = options_.slowPaths.find(request.path); slow != options_.slowPaths.end()) {
    static std::mutex outputMutex;
    std::unique_lock<std::mutex> lock(tickMutex_);
    // A counter rather than a flag, so a release frees the requests held at that moment, and one
    // that arrives later waits for the next release.
    const unsigned long releasesBefore = releases_;
    {
      // Said on the output, so a test can stop the service, or release it, while the request is held.
      std::lock_guard<std::mutex> output(outputMutex);
      // Printed while tickMutex_ is held, so a release sent in answer to this line cannot slip in
      // before the wait begins. endl flushes, so a reader on a pipe sees it at once.
      std::cout << "HOLDING " << request.path << std::endl;
    }
    // The wait gives up tickMutex_, so other requests can be held at the same time. It ends on a
    // stop, a release or the timeout, and after the last two the request is handled as usual.
    tickWake_.wait_for(lock, std::chrono::milliseconds(slow->second),
                       [&] { return stopping_ || releases_ != releasesBefore; });
    // A stop lets the request go unanswered: what it asked for is not done.
    if (stopping_) return;
    if (releases_ != releasesBefore) {
      std::lock_guard<std::mutex> output(outputMutex);
      std::cout << "RELEASED " << request.path << std::endl;
    }
  }
  // Checked after the delay, so a path with both faults is first held and then fails. Such a
  // request never reaches the router or the store.
  if (auto fail = options_.failPaths.find(request.path); fail != options_.failPaths.end()) {
    response.status = fail->second;
    response.set_content(nlohmann::json{{"error", "Failing as told"}, {"request", request.path}}.dump(),
                         "application/json; charset=utf-8");
    return;
  }
  // Only the server marks a held multipart body; see ApiCall::holdMultipartBody.
  ApiCall::holdMultipartBody(request);
  std::lock_guard<std::mutex> lock(requestMutex_);
  router_->dispatch(request, response, secure);
}

bool Server::start(std::string* error) {
  if (started_) return true;
  if (!loadKeys(error) || !openData(error)) return false;

  CertificateAuthority authority(options_.dataFolder + "/tls");
  if (!PrivateFiles::folder(options_.dataFolder + "/tls") || !authority.ensure(error)) {
    // PrivateFiles::folder is given no error string, so its failure is worded here.
    if (error->empty()) *error = "cannot make the tls folder";
    return false;
  }
  caPath_ = authority.caCertificatePath();

  HttpListener::Limits limits;
  // Video uploads may be larger than every other body.
  limits.maxBodyBytes = kMaxVideoBodyBytes;
  limits.bodyLimit = [](const std::string& method, const std::string& path) { return bodyLimitFor(method, path); };
  listener_ = std::make_unique<HttpListener>(
      limits, [this](httplib::Request& request, httplib::Response& response, bool secure) { handle(request, response, secure); });
  port_ = listener_->listen(options_.port, error);
  if (port_ > 0) tlsPort_ = listener_->listenTls(options_.tlsPort, authority.serverCertificatePath(), authority.serverKeyPath(), error);
  if (port_ <= 0 || tlsPort_ <= 0) return false;

  std::map<std::string, std::string> consumers = {{*keys_.value("ConsumerKey"), *keys_.value("ConsumerSecret")}};
  verifier_ = std::make_unique<OAuthVerifier>(store_, consumers);
  // Built only after both ports are bound, as are the other parts that take address() or
  // tlsAddress().
  renderer_ = std::make_unique<JsonRenderer>(store_, "http://" + address());
  context_ = std::make_unique<ServiceContext>(ServiceContext{store_, *renderer_, *verifier_, keys_, options_.dataFolder, options_.seed,
                                                                address(), tlsAddress(), options_.requestTokenLifetime});
  router_ = std::make_unique<Router>(*context_);
  OAuthEndpoints::add(*router_, *context_, sessions_);
  TimelineEndpoints::add(*router_, *context_);
  StatusEndpoints::add(*router_, *context_);
  UserEndpoints::add(*router_, *context_);
  MessageEndpoints::add(*router_, *context_);
  SearchEndpoints::add(*router_, *context_);
  MediaEndpoints::add(*router_, *context_);
  OutsideServiceEndpoints::add(*router_, *context_);
  TileEndpoints::add(*router_, *context_);
  ListEndpoints::add(*router_, *context_);  // last: its owner-name patterns are the widest

  // The sockets listen already; requests are served from here on.
  listener_->start();
  if (options_.tickSeconds > 0) threads_.emplace_back([this] { tickLoop(); });
  started_ = true;
  return true;
}

// Uses a seed that differs from the one for the main data, so the ticks do not replay its sequence
// of draws.
void Server::tickLoop() {
  SeedGenerator generator(options_.seed ^ 0x7469636bULL, TimeFormat::now());
  std::unique_lock<std::mutex> lock(tickMutex_);
  // The wait returns false on a timeout, which adds one status, and true on a stop, which ends the
  // loop.
  while (!tickWake_.wait_for(lock, std::chrono::seconds(options_.tickSeconds), [this] { return stopping_; })) {
    // Taken while tickMutex_ is held, so code that holds requestMutex_ must not lock tickMutex_,
    // or the two could block each other.
    std::lock_guard<std::mutex> requestLock(requestMutex_);
    generator.addLiveStatus(store_, TimeFormat::now());
  }
}

void Server::releaseHeld() {
  {
    // Counting under the lock keeps a waiter from missing the change between testing its condition
    // and going to sleep.
    std::lock_guard<std::mutex> lock(tickMutex_);
    ++releases_;
  }
  tickWake_.notify_all();
}

// Also run by the destructor, so it may come after an explicit stop; started_ keeps the store from
// being closed a second time.
void Server::stop() {
  // Nothing is answered from here on, also what the held requests let go of below.
  if (listener_) listener_->stopAnswering();
  {
    std::lock_guard<std::mutex> lock(tickMutex_);
    stopping_ = true;
  }
  tickWake_.notify_all();
  if (listener_) listener_->stop();
  // The tick thread must have ended before the store is closed, since it writes to it.
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  threads_.clear();
  if (started_) {
    std::lock_guard<std::mutex> lock(requestMutex_);
    store_.close();
  }
  started_ = false;
}

}  // namespace veltrin::service
