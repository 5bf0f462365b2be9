// Form requests: URL-encoded and multipart bodies byte for byte, read back by an independent parser
// (python3's email and urllib packages), and a 100 MB file part streamed to nginx from disk.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Classes/http/HTTPFormDataRequest.h"
#include "Classes/http/HTTPRequestError.h"
#include "RequestTestSupport.h"
#include "platform/net/ConnectionPool.h"
#include "support/BoundedWait.h"
#include "support/EngineNginxFixture.h"
#include "support/ServerProcess.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

using namespace std::string_literals;

using testing::parseURL;

// The tests that use this form build its body or inspect its state and never start it, so nothing
// has to listen at the address.
std::shared_ptr<HTTPFormDataRequest> form() {
  return HTTPFormDataRequest::requestWithURL(parseURL("http://127.0.0.1:9/form"));
}

// The body as built: from memory, or from the body file of a form with data parts.
std::string builtBody(HTTPFormDataRequest& request) {
  // The body has to be built first, because that step decides whether it lives in memory or in a
  // file. An absent body comes back as an empty string, so a caller that must tell the two apart
  // has to look at the headers as well.
  request.buildPostBody();
  if (!request.postBodyFilePath().empty()) return testing::ServerProcess::readFile(request.postBodyFilePath());
  auto body = request.postBody();
  return body ? std::string(body->begin(), body->end()) : std::string();
}

// Runs python3 on a script with the body in a file; its output.
std::string runPython(const std::string& script, const std::string& body, const std::string& argument) {
  // The body travels in a file because it may hold NUL bytes and quotes that a command line cannot
  // carry. The argument is wrapped in single quotes, which keeps the semicolons of a content type
  // away from the shell, so it must not contain a single quote itself.
  std::string folder = testing::ServerProcess::makeTemporaryFolder("veltrin-form");
  {
    // Both streams are temporaries that close at the end of their statement, so the files are
    // complete before python3 opens them.
    std::ofstream(folder + "/body", std::ios::binary) << body;
    std::ofstream(folder + "/parse.py") << script;
  }
  // Standard error is merged into the output, so a failed assertion in the script shows up as a
  // traceback in the caller's comparison instead of being lost.
  std::string command = "/usr/bin/python3 " + folder + "/parse.py " + folder + "/body '" + argument + "' 2>&1";
  std::string output;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
  }
  std::filesystem::remove_all(folder);
  return output;
}

// Each part as "name|filename|content type|charset|payload".
std::string parseMultipart(const std::string& body, const std::string& contentType) {
  // The email parser needs headers in front of the body, so the script puts the request's own
  // content type there, boundary included. It asserts that the parser found no defects, and it
  // decodes payloads with 'replace', so a byte that is not valid UTF-8 prints as the replacement
  // character.
  static const char* script = R"(import sys, email, email.policy
body = open(sys.argv[1], 'rb').read()
head = b'MIME-Version: 1.0\r\nContent-Type: ' + sys.argv[2].encode() + b'\r\n\r\n'
message = email.message_from_bytes(head + body, policy=email.policy.HTTP)
assert message.is_multipart(), 'not multipart'
assert not message.defects, message.defects
for part in message.iter_parts():
    name = part.get_param('name', header='content-disposition')
    payload = part.get_payload(decode=True).decode('utf-8', 'replace')
    print('%s|%s|%s|%s|%s' % (name, part.get_filename(), part.get_content_type(), part.get_content_charset(), payload))
)";
  return runPython(script, body, contentType);
}

std::string parseURLEncoded(const std::string& body) {
  // Decoding as ASCII fails on any byte left unescaped above 127, and strict parsing raises an
  // error on a malformed field instead of skipping it. Blank values are kept, so an empty field
  // would still be printed.
  static const char* script = R"(import sys, urllib.parse
body = open(sys.argv[1], 'rb').read().decode('ascii')
for name, value in urllib.parse.parse_qsl(body, keep_blank_values=True, strict_parsing=True):
    print('%s=%s' % (name, value))
)";
  return runPython(script, body, "");
}

TEST(HTTPFormDataRequest, URLEncodedBodiesEscapeAllButLettersDigitsAndThreeMarks) {
  auto request = form();
  // The value comes first and the field name second, here and in the other setters of the form.
  request->setPostValue("a b&c=d+e", "first field");
  request->setPostValue("-._~:/?#[]@!$'()*,;\"<>%{}|\\^`", "marks");
  request->setPostValue("gr\xc3\xbc\xc3\x9f", "text");
  std::string body = builtBody(*request);
  // Fields appear in the order they were set. A space becomes %20 and not a plus, and a literal
  // plus becomes %2B, so the two cannot be confused. Of the marks only hyphen, dot and underscore
  // stay as they are; even the tilde is escaped. Letters outside ASCII are escaped byte by byte as
  // UTF-8, so the two bytes of the u with umlaut give %C3%BC.
  EXPECT_EQ(body,
            "first%20field=a%20b%26c%3Dd%2Be&"
            "marks=-._%7E%3A%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%22%3C%3E%25%7B%7D%7C%5C%5E%60&"
            "text=gr%C3%BC%C3%9F");
  EXPECT_EQ(request->requestHeader("Content-Type").value_or(""), "application/x-www-form-urlencoded; charset=utf-8");
  // The length counts the encoded bytes that are sent, not the characters of the original values.
  EXPECT_EQ(request->requestHeader("Content-Length").value_or(""), std::to_string(body.size()));
  EXPECT_EQ(request->requestMethod(), "POST");
  // The independent parser must give back the original values, which shows that the escaping is
  // reversible as well as exact.
  EXPECT_EQ(parseURLEncoded(body),
            "first field=a b&c=d+e\nmarks=-._~:/?#[]@!$'()*,;\"<>%{}|\\^`\ntext=gr\xc3\xbc\xc3\x9f\n");
}

TEST(HTTPFormDataRequest, MultipartBodiesByteForByte) {
  testing::TempHome home;
  std::string file = home.path() + "/notes.txt";
  // The line break inside the file is the same CRLF that frames the parts, so the content has to
  // pass through unchanged.
  std::ofstream(file, std::ios::binary) << "file contents\r\nline two";
  auto request = form();
  request->setPostValue("hello there", "message");
  request->setPostValue(platform::foundation::Value(42), "count");
  // A NUL and the byte 0xff, which is never valid in UTF-8, show that data parts are not handled
  // as text.
  request->setData(platform::foundation::Data{0x00, 0xff, 'x'}, "blob");
  request->setFile(file, "attachment");
  std::string body = builtBody(*request);
  const std::string b = "0xKhTmLbOuNdArY";
  // A delimiter line opens the first part, the next ones follow a CRLF, and the last ends in two
  // more hyphens. Data set without a name is called "file", while the file part takes the last
  // component of its path. The blob is built with an explicit length of 3, or the literal would
  // end at its NUL.
  std::string expected = "--" + b + "\r\n" +
                         "Content-Disposition: form-data; name=\"message\"\r\n\r\nhello there" + "\r\n--" + b + "\r\n" +
                         "Content-Disposition: form-data; name=\"count\"\r\n\r\n42" + "\r\n--" + b + "\r\n" +
                         "Content-Disposition: form-data; name=\"blob\"; filename=\"file\"\r\n" +
                         "Content-Type: application/octet-stream; charset=utf-8\r\n\r\n" + std::string("\0\xffx", 3) +
                         "\r\n--" + b + "\r\n" +
                         "Content-Disposition: form-data; name=\"attachment\"; filename=\"notes.txt\"\r\n" +
                         "Content-Type: application/octet-stream; charset=utf-8\r\n\r\n" +
                         "file contents\r\nline two" + "\r\n--" + b + "--\r\n";
  EXPECT_EQ(body, expected);
  std::string contentType = request->requestHeader("Content-Type").value_or("");
  EXPECT_EQ(contentType, "multipart/form-data; charset=utf-8; boundary=" + b);
  // Nobody set the format: the data and file parts alone switch the form from URL encoding to
  // multipart, and its body to a file on disk.
  EXPECT_EQ(request->postFormat(), HTTPFormDataRequest::MultipartFormDataPostFormat);
  EXPECT_TRUE(request->shouldStreamPostDataFromDisk());
  // "None" is how python prints a file name or charset the part does not have, and text/plain is
  // its default type. The byte 0xff comes back as the three bytes of the replacement character.
  // The s suffix makes the whole literal a std::string, so the NUL in the blob does not cut it
  // short.
  EXPECT_EQ(parseMultipart(body, contentType),
            "message|None|text/plain|None|hello there\n"
            "count|None|text/plain|None|42\n"
            "blob|file|application/octet-stream|utf-8|\x00\xef\xbf\xbdx\n"
            "attachment|notes.txt|application/octet-stream|utf-8|file contents\r\nline two\n"s);
}

TEST(HTTPFormDataRequest, MultipartEdgesOfFieldsAndParts) {
  struct Case {
    std::string name;
    bool text;
    bool data;
    std::string expected;
  };
  const std::string b = "0xKhTmLbOuNdArY";
  // With a single part the closing delimiter follows its payload directly, and no separator
  // between parts appears.
  const std::vector<Case> cases = {
      {"text only", true, false,
       "--" + b + "\r\nContent-Disposition: form-data; name=\"t\"\r\n\r\nv\r\n--" + b + "--\r\n"},
      {"data only", false, true,
       "--" + b + "\r\nContent-Disposition: form-data; name=\"d\"; filename=\"pic.jpg\"\r\n" +
           "Content-Type: image/jpeg; charset=utf-8\r\n\r\nJPG\r\n--" + b + "--\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = form();
    // The text-only case needs this, since a form with nothing but plain fields is URL-encoded by
    // default.
    request->setPostFormat(HTTPFormDataRequest::MultipartFormDataPostFormat);
    if (c.text) request->setPostValue("v", "t");
    if (c.data) {
      // This overload takes the file name and content type explicitly, in place of the defaults
      // "file" and application/octet-stream.
      request->setData(platform::foundation::Data{'J', 'P', 'G'}, std::string("pic.jpg"), std::string("image/jpeg"), "d");
    }
    EXPECT_EQ(builtBody(*request), c.expected);
  }
}

TEST(HTTPFormDataRequest, FieldsReplaceAndRemove) {
  auto request = form();
  request->setPostValue("first", "name");
  request->setPostValue("second", "name");
  request->setPostValue("gone", "other");
  // A null value removes the field. After the four calls "name" holds only its second value and
  // "other" is gone, which leaves one field.
  request->setPostValue(platform::foundation::Value(), "other");
  EXPECT_EQ(builtBody(*request), "name=second");
}

TEST(HTTPFormDataRequest, AnEmptyFormIsAPostWithoutBodyAndAPutStaysAPut) {
  auto empty = form();
  // Building the body turns GET into POST even when the form has no fields, but a form without a
  // body gets no Content-Length.
  empty->setRequestMethod("GET");
  EXPECT_EQ(builtBody(*empty), "");
  EXPECT_EQ(empty->requestMethod(), "POST");
  EXPECT_FALSE(empty->requestHeader("Content-Length"));

  auto put = form();
  put->setRequestMethod("PUT");
  put->setPostValue("v", "k");
  // A PUT that was asked for survives building the body; only the GET above is turned into a POST.
  EXPECT_EQ(builtBody(*put), "k=v");
  EXPECT_EQ(put->requestMethod(), "PUT");
}

TEST(HTTPFormDataRequest, AMissingFileFailsAtOnce) {
  auto request = form();
  auto delegate = std::make_shared<testing::RecordingDelegate>();
  request->setDelegate(delegate);
  // The failure comes from setFile itself: the request is not started and no run loop turns before
  // the error and the delegate's count are checked.
  request->setFile("/no/such/file.jpg", "photo");
  ASSERT_TRUE(request->error());
  EXPECT_EQ(request->error()->code, HTTPRequestError::InternalErrorWhileBuildingRequest);
  EXPECT_EQ(request->error()->localizedDescription(), "No file exists at /no/such/file.jpg");
  EXPECT_EQ(delegate->failed, 1);
  request->setFile("/tmp", "folder");
  // The delegate still has a single failure after another setFile on the request that had already
  // failed.
  EXPECT_EQ(delegate->failed, 1);
}

TEST(HTTPFormDataRequest, ACopyTakesFieldsWithoutSharingThem) {
  auto request = form();
  request->setPostValue("1", "a");
  // copy() returns the base type, so the cast also checks that the copy is still a form.
  auto copy = std::dynamic_pointer_cast<HTTPFormDataRequest>(request->copy());
  ASSERT_TRUE(copy);
  copy->setPostValue("2", "b");
  copy->addRequestHeader("X-Copy", "yes");
  // The field and header added to the copy must not reach the original, which would happen if both
  // held the same containers.
  EXPECT_EQ(builtBody(*request), "a=1");
  EXPECT_EQ(builtBody(*copy), "a=1&b=2");
  EXPECT_FALSE(request->requestHeader("X-Copy"));
}

long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The prefix is six characters long; stol skips the blanks after it and stops at the unit, so
    // a line with 5120 kB gives 5120. Without such a line the result is 0.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

TEST(HTTPFormDataRequest, AHundredMegabyteFileIsStreamedFromDiskWithFlatMemory) {
  testing::TempHome home;
  testing::EngineNginxFixture nginx;
  std::string error;
  ASSERT_TRUE(nginx.start(&error)) << error;
  const std::uint64_t size = 100ull * 1024 * 1024;
  std::string file = home.path() + "/movie.mov";
  {
    // One block of 1 MiB is written 100 times, so preparing the file does not hold it in memory,
    // and the inner scope closes it before the upload reads it.
    std::ofstream out(file, std::ios::binary);
    std::string block(1024 * 1024, 'm');
    for (std::uint64_t written = 0; written < size; written += block.size()) out << block;
  }
  auto request = HTTPFormDataRequest::requestWithURL(parseURL(nginx.url("/upload")));
  request->setPostValue("a movie", "message");
  request->setFile(file, std::string("video.mov"), std::string("video/quicktime"), "media");
  auto delegate = std::make_shared<testing::RecordingDelegate>();
  request->setDelegate(delegate);
  // The baseline is taken after the file is written and the request set up, so the growth measured
  // is that of the upload.
  long before = residentKilobytes();
  long peak = before;
  request->startAsynchronous();
  platform::foundation::RunLoop::main().runUntil(
      [&] {
        // The loop's predicate doubles as the sampler: each time it is evaluated it records the
        // resident size, so the peak is the highest sample and not an exact maximum.
        peak = std::max(peak, residentKilobytes());
        return delegate->outcomes() > 0;
      },
      120);
  ASSERT_EQ(delegate->finished, 1);
  EXPECT_EQ(request->responseStatusCode(), 201);
  std::uint64_t sent = std::stoull(request->responseString().value_or("0"));
  // The server answers with a byte count. It exceeds the file size because it includes the message
  // field, the part headers and the delimiters.
  EXPECT_GT(sent, size);
  EXPECT_EQ(sent, request->postLength());
  // The limit is 32 MiB, about a third of the file, so holding the whole body in memory would
  // break it.
  EXPECT_LT(peak - before, 32 * 1024) << "resident memory grew by " << (peak - before) << " KiB";
  // The body file the request made is gone once it has ended.
  EXPECT_TRUE(request->postBodyFilePath().empty());
  std::vector<testing::EngineNginxFixture::LogEntry> log;
  auto isUpload = [](const auto& entry) { return entry.uri == "/upload"; };
  // The response can arrive before nginx has written its log line, so the log is read again until
  // the upload appears.
  testing::waitUntil([&] {
    log = nginx.accessLog();
    return std::any_of(log.begin(), log.end(), isUpload);
  });
  auto upload = std::find_if(log.begin(), log.end(), isUpload);
  // Stops the test if the wait ended without an entry, because the iterator is dereferenced next.
  ASSERT_NE(upload, log.end());
  EXPECT_GT(static_cast<std::uint64_t>(upload->requestLength), size);
  platform::net::ConnectionPool::current().closeAll();
}

}  // namespace
}  // namespace veltrin
