// Class-level helpers and the request object itself: gzip both ways (checked with the gzip tool),
// the inflate cap, session cookies, the user agent, Base64, cookie values, defaults, copies and cancels.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "Classes/http/CookieValueEncoding.h"
#include "Classes/http/HTTPRequest.h"
#include "Classes/http/HTTPRequestError.h"
#include "RequestTestSupport.h"
#include "platform/net/CookieStorage.h"
#include "support/ServerProcess.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

using Data = platform::foundation::Data;
using testing::parseURL;

// Copies by iterator, so NUL bytes inside the text are kept and no terminator is added.
Data bytes(const std::string& text) { return Data(text.begin(), text.end()); }

Data randomBytes(std::size_t size) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated. Each byte is
  // the low eight bits of one generated number.
  std::mt19937 generator(7);
  Data data(size);
  for (auto& byte : data) byte = static_cast<std::uint8_t>(generator());
  return data;
}

// Returns only standard output and drops the exit status, so a command that fails shows up as
// missing or wrong output. The bytes are appended by count, which keeps binary output intact.
std::string run(const std::string& command) {
  std::string output;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
  }
  return output;
}

TEST(HTTPRequestCompression, OurGzipIsReadByTheGzipTool) {
  // Checked up front so that a missing tool is reported as such and not as an output mismatch.
  ASSERT_TRUE(testing::ServerProcess::canExecute("/usr/bin/gzip")) << "gzip is missing";
  testing::TempHome home;
  struct Case {
    std::string name;
    Data data;
  };
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "repeated line " + std::to_string(i % 97) + "\n";
  // The text repeats every 97 lines and packs very well. The random bytes hardly shrink, so their
  // output is about as large as the input, and the single byte covers the smallest non-empty
  // input.
  const std::vector<Case> cases = {
      {"text", bytes(text)},
      {"incompressible, past one buffer", randomBytes(100000)},
      {"one byte", bytes("x")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto packed = HTTPRequest::compressData(c.data);
    ASSERT_TRUE(packed);
    std::string path = home.path() + "/packed.gz";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when gzip opens it. Each case overwrites the file of the one before.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(packed->data()),
                                                static_cast<std::streamsize>(packed->size()));
    EXPECT_EQ(run("/usr/bin/gzip -dc " + path), std::string(c.data.begin(), c.data.end()));
    // The same packed bytes are read back by our own code too, so both directions have to agree
    // with the tool and with each other.
    EXPECT_EQ(HTTPRequest::uncompressZippedData(*packed), c.data);

    std::string source = home.path() + "/source.bin";
    std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(c.data.data()),
                                                  static_cast<std::streamsize>(c.data.size()));
    // The file version is a separate entry point that reports success as 0, so it is checked
    // against the tool as well.
    ASSERT_EQ(HTTPRequest::compressDataFromFile(source, home.path() + "/file.gz"), 0);
    EXPECT_EQ(run("/usr/bin/gzip -dc " + home.path() + "/file.gz"), std::string(c.data.begin(), c.data.end()));
  }
}

TEST(HTTPRequestCompression, TheGzipToolsOutputIsReadByUs) {
  testing::TempHome home;
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "gzip tool line " + std::to_string(i) + "\n";
  std::ofstream(home.path() + "/plain.txt") << text;
  // Given a named file, gzip stores that name in the header, so our reader has to get past an
  // optional header field before the data. The packed bytes go to a file through the shell, so run
  // returns nothing of use here.
  run("/usr/bin/gzip -9 -c " + home.path() + "/plain.txt > " + home.path() + "/tool.gz");
  ASSERT_EQ(HTTPRequest::uncompressZippedDataFromFile(home.path() + "/tool.gz", home.path() + "/out.txt"), 0);
  EXPECT_EQ(testing::ServerProcess::readFile(home.path() + "/out.txt"), text);
  std::string packed = testing::ServerProcess::readFile(home.path() + "/tool.gz");
  EXPECT_EQ(HTTPRequest::uncompressZippedData(bytes(packed)), bytes(text));
}

TEST(HTTPRequestCompression, BadAndHostileInputGivesNothing) {
  auto packed = *HTTPRequest::compressData(bytes(std::string(50000, 'a')));
  // The last eight bytes of a gzip stream are its checksum and length. Without them the data may
  // inflate fully but the stream never ends, and that must count as a failure.
  Data truncated(packed.begin(), packed.end() - 8);
  EXPECT_FALSE(HTTPRequest::uncompressZippedData(truncated));
  EXPECT_FALSE(HTTPRequest::uncompressZippedData(bytes("this is not compressed at all")));
  // Empty input is no error in either direction: it gives an empty result, not a missing one.
  EXPECT_EQ(HTTPRequest::uncompressZippedData(Data{}), Data{});
  EXPECT_EQ(HTTPRequest::compressData(Data{}), Data{});

  // A small body that inflates past the cap is refused, in memory and to a file.
  auto bomb = *HTTPRequest::compressData(Data(8 * 1024 * 1024, 0));
  EXPECT_LT(bomb.size(), 64u * 1024);
  std::uint64_t cap = HTTPRequest::maximumInflatedBytes();
  EXPECT_EQ(cap, 64u * 1024 * 1024);
  // The cap is shared by the whole class, so the old value is kept above and put back below;
  // otherwise later tests would run with 1 MiB.
  HTTPRequest::setMaximumInflatedBytes(1024 * 1024);
  EXPECT_FALSE(HTTPRequest::uncompressZippedData(bomb));
  testing::TempHome home;
  std::ofstream(home.path() + "/bomb.gz", std::ios::binary)
      .write(reinterpret_cast<const char*>(bomb.data()), static_cast<std::streamsize>(bomb.size()));
  EXPECT_NE(HTTPRequest::uncompressZippedDataFromFile(home.path() + "/bomb.gz", home.path() + "/out"), 0);
  // A refused file may leave partial output behind. It may pass the cap of 1 MiB by at most 16384
  // bytes, so the inflating has to stop soon after the limit and not at the end of the data.
  EXPECT_LE(std::filesystem::file_size(home.path() + "/out"), 1024u * 1024 + 16384);
  HTTPRequest::setMaximumInflatedBytes(cap);
  // With the cap back at 64 MiB the same body inflates to its 8 MiB, which shows that the cap
  // caused the refusal and not the data.
  EXPECT_EQ(HTTPRequest::uncompressZippedData(bomb)->size(), 8u * 1024 * 1024);
  // The result is 1 when neither the source file nor the folder of the destination exists.
  EXPECT_EQ(HTTPRequest::uncompressZippedDataFromFile(home.path() + "/missing.gz", "/no/such/folder/out"), 1);
}

TEST(HTTPRequestSession, SessionCookiesReplaceByDomainPathAndName) {
  // Passing no list empties the session cookies, which are shared by the whole process; the last
  // line does the same for the tests that follow.
  HTTPRequest::setSessionCookies(std::nullopt);
  platform::net::HTTPCookie a;
  a.name = "a";
  a.value = "1";
  a.domain = "example.com";
  a.path = "/";
  HTTPRequest::addSessionCookie(a);
  // Name, domain and path are unchanged, so this replaces the first cookie. The one for /sub below
  // differs in its path and is added beside it, which makes two entries from three calls.
  auto changed = a;
  changed.value = "2";
  HTTPRequest::addSessionCookie(changed);
  auto otherPath = a;
  otherPath.path = "/sub";
  HTTPRequest::addSessionCookie(otherPath);
  auto cookies = HTTPRequest::sessionCookies();
  ASSERT_EQ(cookies.size(), 2u);
  EXPECT_EQ(cookies[0].path, "/");
  EXPECT_EQ(cookies[0].value, "2");

  platform::net::CookieStorage::shared().setCookie(changed);
  HTTPRequest::setSessionCookies(cookies);
  // Replacing the list takes the old cookies out of the shared store, even the same ones.
  EXPECT_TRUE(platform::net::CookieStorage::shared().cookies().empty());
  HTTPRequest::setSessionCookies(std::nullopt);
}

TEST(HTTPRequestSession, UserAgentFromTheBundleAndDevice) {
  // The device details are class-wide and end up in the parentheses of the agent string: model,
  // system name with its version, then locale.
  HTTPRequest::setDeviceInfo("iPad", "iPhone OS", "3.2", "en_US");
  struct Case {
    platform::foundation::Dictionary bundle;
    // No value means that no agent string can be made.
    std::optional<std::string> agent;
  };
  using platform::foundation::Value;
  // If the two versions are equal, the number is printed once; if they differ, the build follows
  // as "rv:130". With only CFBundleVersion, that one is used. Without either name key there is no
  // agent at all.
  const std::vector<Case> cases = {
      {{{"CFBundleDisplayName", Value("Veltrin HD")}, {"CFBundleShortVersionString", Value("1.3")},
        {"CFBundleVersion", Value("1.3")}},
       "Veltrin HD 1.3 (iPad; iPhone OS 3.2; en_US)"},
      {{{"CFBundleName", Value("Veltrin")}, {"CFBundleShortVersionString", Value("1.3")}, {"CFBundleVersion", Value("130")}},
       "Veltrin 1.3 rv:130 (iPad; iPhone OS 3.2; en_US)"},
      {{{"CFBundleName", Value("Veltrin")}, {"CFBundleVersion", Value("130")}}, "Veltrin 130 (iPad; iPhone OS 3.2; en_US)"},
      {{{"CFBundleVersion", Value("130")}}, std::nullopt},
  };
  for (const auto& c : cases) {
    HTTPRequest::setBundleInfo(c.bundle);
    EXPECT_EQ(HTTPRequest::defaultUserAgentString(), c.agent);
  }
  // The last case left a bundle without a name, so a usable one is set before checking what the
  // header gets.
  HTTPRequest::setBundleInfo({{"CFBundleName", Value("Veltrin")}, {"CFBundleVersion", Value("1")}});
  auto r = HTTPRequest::requestWithURL(parseURL("http://127.0.0.1:9/"));
  r->buildRequestHeaders();
  EXPECT_EQ(r->requestHeader("User-Agent").value_or(""), "Veltrin 1 (iPad; iPhone OS 3.2; en_US)");
  auto own = HTTPRequest::requestWithURL(parseURL("http://127.0.0.1:9/"));
  // A header set by the caller wins: building the headers does not replace it with the default
  // agent.
  own->addRequestHeader("User-Agent", "mine");
  own->buildRequestHeaders();
  EXPECT_EQ(own->requestHeader("User-Agent").value_or(""), "mine");
  // Empties the shared bundle details so that later tests do not send this agent.
  HTTPRequest::setBundleInfo({});
}

TEST(HTTPRequestSession, Base64AndCookieValues) {
  // Base64 turns three bytes into four characters and pads the rest: one byte gives two padding
  // marks, two bytes give one, and the nine of "user:pass" give twelve characters without padding.
  EXPECT_EQ(HTTPRequest::base64forData(bytes("")), "");
  EXPECT_EQ(HTTPRequest::base64forData(bytes("a")), "YQ==");
  EXPECT_EQ(HTTPRequest::base64forData(bytes("ab")), "YWI=");
  EXPECT_EQ(HTTPRequest::base64forData(bytes("user:pass")), "dXNlcjpwYXNz");
  // The escaped plus, the bare plus and the escaped space all decode to a space.
  EXPECT_EQ(CookieValueEncoding::decodedCookieValue("a%2Bb+c%20d"), "a b c d");
  EXPECT_EQ(CookieValueEncoding::encodedCookieValue("a b+c"), "a%20b+c");
  // The extension has no influence on the result here; the generic binary type is returned.
  EXPECT_EQ(HTTPRequest::mimeTypeForFileAtPath("/x/photo.jpg"), "application/octet-stream");
}

TEST(HTTPRequestObject, DefaultsOfANewRequest) {
  auto r = HTTPRequest::requestWithURL(parseURL("http://127.0.0.1:9/"));
  EXPECT_EQ(r->requestMethod(), "GET");
  EXPECT_EQ(r->timeOutSeconds(), 120.0);
  // Zero stands for no encoding yet, since no response has been received; the default encoding is
  // a separate value.
  EXPECT_EQ(r->responseEncoding(), 0u);
  EXPECT_EQ(r->defaultResponseEncoding(), HTTPRequest::kISOLatin1StringEncoding);
  EXPECT_TRUE(r->requestCookies().empty());
  EXPECT_TRUE(r->shouldAttemptPersistentConnection());
  EXPECT_TRUE(r->useCookiePersistence());
  EXPECT_TRUE(r->validatesSecureCertificate());
  EXPECT_TRUE(r->shouldPresentProxyAuthenticationDialog());
  EXPECT_FALSE(r->shouldPresentAuthenticationDialog());
  EXPECT_EQ(r->closeStreamTime(), 2.0);
  // Before any response there is no string at all, which is different from an empty one.
  EXPECT_FALSE(r->responseString());
  // A request takes the default when it is created. The later one keeps its 30 seconds after the
  // default is back at 120, and the earlier one is never touched.
  HTTPRequest::setDefaultTimeOutSeconds(30);
  auto later = HTTPRequest::requestWithURL(parseURL("http://127.0.0.1:9/"));
  HTTPRequest::setDefaultTimeOutSeconds(120);
  EXPECT_EQ(later->timeOutSeconds(), 30.0);
  EXPECT_EQ(r->timeOutSeconds(), 120.0);
}

TEST(HTTPRequestObject, BodyAndHeaderRules) {
  auto emptyPost = HTTPRequest::requestWithURL(parseURL("http://127.0.0.1:9/"));
  emptyPost->setRequestMethod("POST");
  emptyPost->buildPostBody();
  // A POST without data keeps its method but gets no Content-Length.
  EXPECT_FALSE(emptyPost->requestHeader("Content-Length"));
  EXPECT_EQ(emptyPost->requestMethod(), "POST");

  auto deleteWithBody = HTTPRequest::requestWithURL(parseURL("http://127.0.0.1:9/"));
  deleteWithBody->setRequestMethod("DELETE");
  deleteWithBody->appendPostData(std::string_view("12345"));
  deleteWithBody->buildPostBody();
  // Building a non-empty body turns DELETE into POST, and the length of 5 is that of the data
  // appended above.
  EXPECT_EQ(deleteWithBody->requestMethod(), "POST");
  EXPECT_EQ(deleteWithBody->requestHeader("Content-Length").value_or(""), "5");

  auto compressed = HTTPRequest::requestWithURL(parseURL("http://127.0.0.1:9/"));
  compressed->setShouldCompressRequestBody(true);
  compressed->appendPostData(std::string(10000, 'c'));
  compressed->buildPostBody();
  compressed->buildRequestHeaders();
  ASSERT_TRUE(compressed->compressedPostBody());
  // The length to send is that of the packed body, not of the 10000 bytes appended.
  EXPECT_EQ(compressed->postLength(), compressed->compressedPostBody()->size());
  EXPECT_EQ(compressed->requestHeader("Content-Encoding").value_or(""), "gzip");
  EXPECT_EQ(HTTPRequest::uncompressZippedData(*compressed->compressedPostBody())->size(), 10000u);

  // The cookies name only the host. They still match a request to port 9, because cookies are not
  // bound to a port.
  platform::net::HTTPCookie a, b;
  a.name = "a", a.value = "1", a.domain = "127.0.0.1";
  b.name = "b", b.value = "2", b.domain = "127.0.0.1";
  platform::net::CookieStorage::shared().setCookie(a);
  platform::net::CookieStorage::shared().setCookie(b);
  auto withCookies = HTTPRequest::requestWithURL(parseURL("http://127.0.0.1:9/"));
  withCookies->buildRequestHeaders();
  EXPECT_EQ(withCookies->requestHeader("Cookie").value_or(""), "a=1; b=2");
  // The store is shared by the process, so these cookies would otherwise go out with later
  // requests to 127.0.0.1.
  platform::net::CookieStorage::shared().removeAll();

  testing::TempHome home;
  std::ofstream(home.path() + "/partial", std::ios::binary) << std::string(1000, 'p');
  auto resume = HTTPRequest::requestWithURL(parseURL("http://127.0.0.1:9/"));
  resume->setAllowResumeForFileDownloads(true);
  resume->setDownloadDestinationPath(home.path() + "/whole");
  resume->setTemporaryFileDownloadPath(home.path() + "/partial");
  resume->buildRequestHeaders();
  // The partial file holds bytes 0 to 999, so the download continues at offset 1000 with an open
  // end.
  EXPECT_EQ(resume->requestHeader("Range").value_or(""), "bytes=1000-");
  EXPECT_EQ(resume->partialDownloadSize(), 1000u);
}

TEST(HTTPRequestObject, CancelledRequestsEndOnceAndDoNotStart) {
  auto r = HTTPRequest::requestWithURL(parseURL("http://127.0.0.1:9/"));
  auto delegate = std::make_shared<testing::RecordingDelegate>();
  r->setDelegate(delegate);
  // The first cancel ends the request and reports the failure. The second cancel and the start
  // after it must add no further report, so the count stays at 1.
  r->cancel();
  r->cancel();
  r->startSynchronous();
  EXPECT_EQ(delegate->failed, 1);
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->code, HTTPRequestError::RequestCancelled);
  EXPECT_TRUE(r->isCancelled());
  EXPECT_TRUE(r->isFinished());
  // No stream was ever opened, which shows that startSynchronous did nothing on a cancelled
  // request.
  EXPECT_FALSE(r->readStream());
}

TEST(HTTPRequestObject, ACopyRunsOnItsOwn) {
  auto r = HTTPRequest::requestWithURL(parseURL("http://127.0.0.1:9/"));
  r->setRequestMethod("PUT");
  r->addRequestHeader("X-One", "1");
  r->setTimeOutSeconds(5);
  r->setUsername("user");
  auto copy = r->copy();
  copy->addRequestHeader("X-Two", "2");
  EXPECT_EQ(copy->requestMethod(), "PUT");
  EXPECT_EQ(copy->timeOutSeconds(), 5.0);
  EXPECT_EQ(copy->username(), "user");
  EXPECT_EQ(copy->requestHeader("X-One").value_or(""), "1");
  EXPECT_FALSE(r->requestHeader("X-Two"));
  // Cancelling the original gives it an error; the copy must stay without one, so their outcomes
  // are separate as well as their headers.
  r->cancel();
  EXPECT_FALSE(copy->error());
}

TEST(HTTPRequestObject, WithoutAURLTheRequestCannotBeMade) {
  // A request can be created without a URL; the error only appears once it is started.
  auto r = HTTPRequest::requestWithURL(std::nullopt);
  r->startSynchronous();
  ASSERT_TRUE(r->error());
  EXPECT_EQ(r->error()->code, HTTPRequestError::UnableToCreateRequest);
  EXPECT_EQ(r->error()->localizedDescription(), "Unable to create request (bad url?)");
}

TEST(HTTPRequestObject, AHEADRequestReportsThroughItsMainRequest) {
  // The ftp scheme makes the request fail while it is being created, so no server is needed.
  auto main = HTTPRequest::requestWithURL(parseURL("ftp://127.0.0.1/file"));
  auto delegate = std::make_shared<testing::RecordingDelegate>();
  main->setDelegate(delegate);
  auto head = main->HEADRequest();
  auto headDelegate = std::make_shared<testing::RecordingDelegate>();
  head->setDelegate(headDelegate);
  EXPECT_EQ(head->requestMethod(), "HEAD");
  head->startSynchronous();
  // The HEAD request's own delegate hears nothing. Its failure goes to the main request, which
  // takes the error and tells its delegate once.
  EXPECT_EQ(headDelegate->outcomes(), 0);
  EXPECT_EQ(delegate->failed, 1);
  ASSERT_TRUE(main->error());
  EXPECT_EQ(main->error()->code, HTTPRequestError::UnableToCreateRequest);
}

}  // namespace
}  // namespace veltrin
