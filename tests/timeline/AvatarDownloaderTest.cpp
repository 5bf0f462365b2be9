/*
 * Runs the avatar downloaders against a loopback HTTP server and checks two results: which images
 * reach the shell's table and which reports reach the recorder. A test fills `bodies` by request
 * path, starts a download and turns the virtual clock until the downloader is idle; `served` then
 * tells which paths were asked for. The shaping test needs no server and hands encoded pictures
 * straight to the code that makes the cached square. Bodies must be in place before a download
 * starts, and the logs are cleared between downloads that are judged apart.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <mutex>

#include "Classes/timeline/ContactIconDownloader.h"
#include "Classes/timeline/IconDownloader.h"
#include "TimelineTestSupport.h"
#include "platform/net/ConnectionPool.h"
#include "support/LoopbackServer.h"

namespace veltrin::testing {
namespace {

using platform::foundation::Data;
using platform::graphics::Image;
using platform::ui::IndexPath;

// Pixels go in row by row, four bytes each, so (x, y) starts at byte (y * width + x) * 4.
// `fromRGBA` is given no length: the loops must supply exactly width * height pixels.
Image filled(int width, int height, const std::function<Image::RGBA(int x, int y)>& colour) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      auto c = colour(x, y);
      rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
    }
  return Image::fromRGBA(width, height, rgba.data());
}

const Image::RGBA kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255};

std::string asText(const Data& data) { return std::string(data.begin(), data.end()); }

// A PNG whose header claims a picture of width × height and whose data never follows.
std::string pngHeaderClaiming(std::uint32_t width, std::uint32_t height) {
  // The strings here carry explicit lengths because a plain C string would stop at the first zero
  // byte.
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr("IHDR", 4);
  // Both numbers are written with the highest byte first: 30000 is 0x7530 and becomes 00 00 75 30.
  for (std::uint32_t v : {width, height}) {
    for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(static_cast<char>((v >> shift) & 0xff));
  }
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  // The length, 0x0d = 13, counts the two sizes and the five bytes after them (4 + 4 + 5), not the
  // four letters of the chunk's type.
  png += std::string("\x00\x00\x00\x0d", 4) + ihdr;
  // The checksum covers the type and the fields but not the length, so it is taken over `ihdr`
  // alone. A correct one lets a decoder get as far as the claimed size instead of stopping at a
  // damaged header.
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), static_cast<uInt>(ihdr.size()));
  for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<char>((crc >> shift) & 0xff));
  return png;
}

// Logs reports as "author <row>" or "retweeter <row>" in the order they arrive. It stands in for
// both delegate interfaces, so a contact's report also reads "author".
struct Recorder : IconDownloaderDelegate, ContactIconDownloaderDelegate {
  std::vector<std::string> calls;
  void appImageDidLoad(const IndexPath& path) override { calls.push_back("author " + std::to_string(path.row)); }
  void appImageDidLoadRT(const IndexPath& path) override { calls.push_back("retweeter " + std::to_string(path.row)); }
};

class AvatarDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // httplib calls this from its worker threads; the lock keeps requests handled at the same time
    // from mixing up `served` and `bodies`. The path is logged before the lookup, so a request
    // that ends in a 404 counts as served too.
    server.server().Get(R"(/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard<std::mutex> lock(mutex);
      served.push_back(request.path);
      auto found = bodies.find(request.path);
      if (found == bodies.end()) {
        response.status = 404;
        response.set_content("<html>not here</html>", "text/html");
        return;
      }
      // Whatever the body holds, it is announced as a PNG, so a downloader can't tell a bad one by
      // its content type.
      response.set_content(found->second, "image/png");
    });
    server.start();
    const Data png = filled(100, 100, [](int, int) { return kGreen; }).encodePNG();
    // The statuses name "_normal" pictures, while the downloader asks for the "_bigger" ones; the
    // bodies are stored under the latter.
    bodies["/a_bigger.png"] = asText(png);
    bodies["/r_bigger.png"] = asText(png);
  }
  // Runs before the fixture's members are destroyed, so pooled connections are closed while the
  // server still exists.
  void TearDown() override { platform::net::ConnectionPool::current().closeAll(); }

  // With a retweeter, the outer status belongs to the retweeter and the author moves into
  // "retweeted_status": ("a", "r") gives status 7 by r around status 6 by a. The names go into the
  // JSON unescaped, so they must be plain.
  std::shared_ptr<MyStatus> statusFor(const std::string& author, const std::string& retweeter = {}) {
    std::string json = "{\"id_str\":\"7\",\"text\":\"x\",\"user\":{\"screen_name\":\"" +
                       (retweeter.empty() ? author : retweeter) + "\",\"profile_image_url\":\"" +
                       server.url("/" + (retweeter.empty() ? author : retweeter) + "_normal.png") + "\"}";
    if (!retweeter.empty())
      json += ",\"retweeted_status\":{\"id_str\":\"6\",\"text\":\"y\",\"user\":{\"screen_name\":\"" + author +
              "\",\"profile_image_url\":\"" + server.url("/" + author + "_normal.png") + "\"}}";
    json += "}";
    auto value = KWJSONDecode(json);
    return std::make_shared<MyStatus>(value);
  }
  static platform::foundation::Value KWJSONDecode(const std::string& json);

  // The row is what tells the reports of several downloads apart. The delegate is held weakly, so
  // `recorder` must outlive the download.
  std::shared_ptr<IconDownloader> start(const std::shared_ptr<MyStatus>& status, int row = 0) {
    auto downloader = std::make_shared<IconDownloader>();
    downloader->setSt(status);
    downloader->setIndexPathInTableView(IndexPath::forRow(row, 0));
    downloader->setDelegate(std::weak_ptr<IconDownloaderDelegate>(recorder));
    downloader->startDownload();
    return downloader;
  }
  // A failed ASSERT leaves only this helper; the calling test carries on with its own checks.
  void waitIdle(const IconDownloader& downloader) {
    ASSERT_TRUE(clock.runUntil([&] { return !downloader.isLoading(); }, 20));
  }

  TempHome home;
  VirtualClock clock;
  RecordingTimelineShell shell;
  LoopbackServer server;
  std::mutex mutex;
  std::vector<std::string> served;
  std::map<std::string, std::string> bodies;
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

}  // namespace
}  // namespace veltrin::testing

#include "Classes/api/KWJSON.h"

namespace veltrin::testing {
namespace {

// Text that doesn't parse gives an empty value instead of ending the test.
platform::foundation::Value AvatarDownloaderTest::KWJSONDecode(const std::string& json) {
  return KWJSON().objectWithString(json).value_or(platform::foundation::Value());
}

TEST_F(AvatarDownloaderTest, ShapingToTheCachedSquare) {
  struct Case {
    const char* name;
    Image source;
    std::vector<std::pair<std::pair<int, int>, Image::RGBA>> pixels;
  };
  // At 72 high, 100x50 becomes 144x72, and its middle 72 columns start at 36, which is source
  // column 25. Just the green band from 25 to 74 may therefore show; a crop from the left edge
  // would put red at x = 1.
  const auto bands = [](int x, int) { return x < 25 || x >= 75 ? kRed : kGreen; };
  // 30 to 72 is a factor of 2.4, so the height becomes 240 and the offset (72 - 240) / 2 = -84.
  // The visible part is source rows 84 / 2.4 = 35 to 156 / 2.4 = 65, the green ones.
  const auto rows = [](int, int y) { return y < 35 || y > 65 ? kRed : kGreen; };
  const Case cases[] = {
      {"73x73 shrinks to 72x72", filled(73, 73, [](int, int) { return kGreen; }), {{{36, 36}, kGreen}, {{71, 36}, kGreen}}},
      {"100x50: the middle 72 of 144 remains", filled(100, 50, bands), {{{1, 36}, kGreen}, {{70, 36}, kGreen}}},
      {"30x100: 72x240 drawn at y -84", filled(30, 100, rows), {{{36, 3}, kGreen}, {{36, 68}, kGreen}}},
      {"48x48 lies in the top-left corner", filled(48, 48, [](int, int) { return kGreen; }),
       {{{24, 24}, kGreen}, {{60, 60}, Image::RGBA{0, 0, 0, 0}}, {{47, 47}, kGreen}, {{50, 10}, Image::RGBA{0, 0, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image shaped = AvatarLoad::shapedAvatar(c.source.encodePNG());
    ASSERT_FALSE(shaped.isNull());
    EXPECT_EQ(shaped.pixelWidth(), 72);
    EXPECT_EQ(shaped.pixelHeight(), 72);
    for (const auto& [at, colour] : c.pixels) {
      SCOPED_TRACE(std::to_string(at.first) + "," + std::to_string(at.second));
      EXPECT_EQ(shaped.pixel(at.first, at.second), colour);
    }
    EXPECT_LT(shaped.pixel(0, 0).a, 255) << "the corner is rounded";
  }
}

TEST_F(AvatarDownloaderTest, AuthorThenRetweeterAndRetweeterAlone) {
  auto both = start(statusFor("a", "r"), 3);
  waitIdle(*both);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"author 3", "retweeter 3"}));
  // An equal status built anew has the same addresses, and the image table is keyed by their text.
  auto status = statusFor("a", "r");
  EXPECT_TRUE(shell.images.count(status->pImageURL().text()));
  EXPECT_TRUE(shell.images.count(status->rtImageUrl().text()));

  // Author cached, retweeter not: only the retweeter's avatar is fetched.
  shell.images.erase(status->rtImageUrl().text());
  recorder->calls.clear();
  served.clear();
  auto second = start(status, 4);
  waitIdle(*second);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"retweeter 4"}));
  EXPECT_EQ(served, (std::vector<std::string>{"/r_bigger.png"}));

  // Everything cached: nothing is fetched or reported.
  recorder->calls.clear();
  // The clock isn't turned here: with both avatars cached, `startDownload` must leave the
  // downloader idle at once.
  auto third = start(status, 5);
  EXPECT_FALSE(third->isLoading());
  EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(AvatarDownloaderTest, HostileBodiesCacheNothingButStillReport) {
  const std::string png = bodies["/a_bigger.png"];
  // The JPEG's length is given as 11 so that its two zero bytes stay in the body. The last body is
  // 2 * 1024 * 1024 + 10 = 2097162 bytes, ten past the limit in its name.
  const std::pair<const char*, std::string> cases[] = {
      {"html", "<html><body>hello</body></html>"},
      {"empty", ""},
      {"cut-off png", png.substr(0, png.size() / 2)},
      {"cut-off jpeg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00", 11)},
      {"png header claiming 30000x30000", pngHeaderClaiming(30000, 30000)},
      {"over 2 MiB", std::string(2 * 1024 * 1024 + 10, 'x')},
  };
  int row = 0;
  for (const auto& [name, body] : cases) {
    SCOPED_TRACE(name);
    bodies["/h_bigger.png"] = body;
    // Each case uses the same address, so the table is emptied to keep one case's outcome out of
    // the next.
    shell.images.clear();
    recorder->calls.clear();
    auto downloader = start(statusFor("h"), ++row);
    waitIdle(*downloader);
    EXPECT_TRUE(shell.images.empty());
    // The report comes even though nothing was cached; a new row for each case shows that it
    // belongs to this download.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"author " + std::to_string(row)}));
  }
  // A 404 decodes nothing either.
  recorder->calls.clear();
  auto missing = start(statusFor("nobody"), 9);
  waitIdle(*missing);
  EXPECT_TRUE(shell.images.empty());
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"author 9"}));

  // A contact's page that is no picture is not cached as a blank square.
  ContactIconDownloader contact;
  auto user = std::make_shared<UserAccount>();
  user->setProfileImageURL(DecodedText(server.url("/h_bigger.png")));
  bodies["/h_bigger.png"] = "<html></html>";
  contact.setContact(user);
  contact.setDelegate(std::weak_ptr<ContactIconDownloaderDelegate>(recorder));
  recorder->calls.clear();
  contact.startDownload();
  ASSERT_TRUE(clock.runUntil([&] { return !contact.isLoading(); }, 20));
  EXPECT_TRUE(shell.images.empty());
  // No index path was set on the contact's downloader, and its report carries row 0.
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"author 0"}));
}

TEST_F(AvatarDownloaderTest, OnlyWebAddressesAreFetchedAndCancelStopsTheReport) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/a.png", "", "javascript:alert(1)"}) {
    SCOPED_TRACE(url);
    auto status = statusFor("a");
    auto downloader = std::make_shared<IconDownloader>();
    // Built by hand because `statusFor` puts the server's address in front of each picture.
    std::string json = std::string("{\"id_str\":\"7\",\"user\":{\"screen_name\":\"a\",\"profile_image_url\":\"") + url + "\"}}";
    downloader->setSt(std::make_shared<MyStatus>(KWJSONDecode(json)));
    downloader->setDelegate(std::weak_ptr<IconDownloaderDelegate>(recorder));
    downloader->startDownload();
    EXPECT_FALSE(downloader->isLoading());
  }
  auto cancelled = start(statusFor("a"), 1);
  cancelled->cancelDownload();
  auto other = start(statusFor("r"), 2);
  waitIdle(*other);
  // The log was not cleared since the test began, so this also shows that the refused addresses
  // reported nothing. A report from the cancelled download would appear as "author 1".
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"author 2"}));
}

}  // namespace
}  // namespace veltrin::testing
