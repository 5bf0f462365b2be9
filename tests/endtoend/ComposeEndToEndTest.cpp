// The composer in the real program against the real stand-in service: a tweet with a photo posted from
// the home screen through each photo host, a draft with its photo saved, listed and brought back after a
// relaunch pixel for pixel, and files that are no image picked in the image picker.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cctype>

#include "Classes/api/JSONCategories.h"
#include "ComposePictures.h"
#include "EndToEndFixture.h"
#include "StoredDrafts.h"
#include "support/BoundedWait.h"
#include "support/ComposeAddress.h"

namespace veltrin::endtoend {
namespace {

class ComposeEndToEndTest : public EndToEndFixture {
 protected:
  std::string picturePath(unsigned seed, int width = 640, int height = 480) {
    std::string path = parentHome_.path() + "/picture-" + std::to_string(seed) + ".jpg";
    EXPECT_TRUE(writeJPEG(makePicture(width, height, seed), path));
    return path;
  }
  // "picked attached 1 left 110 text …" as the child reports its composer.
  static std::string composerLine(std::size_t attached, int left, const std::string& text) {
    return "attached " + std::to_string(attached) + " left " + std::to_string(left) + " text " + text;
  }
};

struct PhotoHost {
  int imageService;
  const char* name;  // the host's path on the stand-in
};

class PostWithAPhotoTest : public ComposeEndToEndTest, public ::testing::WithParamInterface<PhotoHost> {};

TEST_P(PostWithAPhotoTest, ThePhotoGoesToTheChosenHostAndItsLinkIsPostedAfterTheText) {
  const PhotoHost host = GetParam();
  startService();
  const std::string picture = picturePath(7);
  const std::string text = std::string("A photo by way of ") + host.name;
  auto child = startChild("post-photo", std::string(kPagesOf50) + ",imageService=" + std::to_string(host.imageService),
                          {{"VELTRIN_E2E_TEXT", text}, {"VELTRIN_E2E_PICTURE", picture}});
  EXPECT_EQ(expectLine(*child, "picked "), composerLine(1, 140 - static_cast<int>(text.size()) - 27, text));
  EXPECT_EQ(expectLine(*child, "same picture "), "1");
  EXPECT_EQ(expectLine(*child, "notice "), "Processing");
  EXPECT_EQ(expectLine(*child, "send enabled "), "0");
  EXPECT_EQ(expectLine(*child, "closed attached "), "0");
  const std::string top = expectLine(*child, "top ");
  EXPECT_EQ(expectLine(*child, "activity "), "0");
  expectCleanExit(*child);
  expectFilesWhole();

  // The newest status of the home list is the post: the typed text, a blank and the host's link.
  const std::size_t blank = top.find(' ');
  ASSERT_NE(blank, std::string::npos) << top;
  const std::uint64_t id = std::stoull(top.substr(0, blank));
  const std::string posted = top.substr(blank + 1);
  const std::string prefix = "http://" + service_.host() + "/" + host.name + "/";
  ASSERT_EQ(posted.rfind(text + " " + prefix, 0), 0u) << posted;
  const std::string code = posted.substr(text.size() + 1 + prefix.size());
  EXPECT_TRUE(!code.empty() && std::all_of(code.begin(), code.end(), [](unsigned char c) { return std::isalnum(c); }))
      << posted;
  EXPECT_EQ(serviceHome(1), std::vector<std::uint64_t>{id});
  auto shown = JSONValue(fetch("http://" + service_.host() + "/1/statuses/show/" + std::to_string(id) + ".json"));
  ASSERT_TRUE(shown && shown->isDictionary());
  EXPECT_EQ((*shown)["text"].stringValue(), posted);
  EXPECT_EQ((*shown)["user"]["screen_name"].stringValue(), screenName());

  // The link is the photo's page; the picture it shows is the one picked (as sent: at most 800 pixels,
  // JPEG again on the way).
  int status = 0;
  const std::string page = fetch(prefix + code, &status);
  EXPECT_EQ(status, 200);
  const std::string image = "<img id=\"photo\" src=\"";
  const std::size_t from = page.find(image);
  ASSERT_NE(from, std::string::npos) << page;
  const std::string source = page.substr(from + image.size(), page.find('"', from + image.size()) - from - image.size());
  EXPECT_EQ(source, prefix + "show/full/" + code);
  const std::string bytes = fetch(source, &status);
  EXPECT_EQ(status, 200);
  auto served = platform::graphics::Image::decode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const auto sent = attachedFormOf(picture);
  ASSERT_FALSE(served.isNull());
  EXPECT_EQ(served.pixelWidth(), sent.pixelWidth());
  EXPECT_EQ(served.pixelHeight(), sent.pixelHeight());
  const double difference = meanDifference(served, sent);
  EXPECT_GE(difference, 0);
  EXPECT_LT(difference, 6) << "the served picture is not the one picked";
}

INSTANTIATE_TEST_SUITE_P(Hosts, PostWithAPhotoTest,
                         ::testing::Values(PhotoHost{0, "yfrog"}, PhotoHost{1, "twitpic"}, PhotoHost{2, "posterous"},
                                           PhotoHost{3, "moby"}, PhotoHost{4, "twitgoo"}),
                         [](const ::testing::TestParamInfo<PhotoHost>& info) { return std::string(info.param.name); });

// Every entry below `root` whose mode is not the person's alone (0600 for a file, 0700 for a folder), with
// its mode.
std::vector<std::string> notPrivate(const std::string& root) {
  std::vector<std::string> found;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
    const unsigned wanted = S_ISDIR(st.st_mode) ? 0700 : 0600;
    if ((st.st_mode & 0777) != wanted) {
      char mode[8];
      std::snprintf(mode, sizeof mode, "%03o", st.st_mode & 0777);
      found.push_back(it->path().string() + " " + mode);
    }
  }
  return found;
}

// Started with a umask that leaves everything open, the program and the service still make every file
// and folder of theirs the person's alone: the data home after a session that saved a draft with its
// photo, cached timelines and avatars and relaunched, and the service's data.
TEST_F(ComposeEndToEndTest, ADraftWithItsPhotoIsListedAndComesBackWholeAfterARelaunch) {
  struct UmaskScope {
    mode_t previous = ::umask(0);
    ~UmaskScope() { ::umask(previous); }
  } openUmask;
  startService();
  const std::string picture = picturePath(11, 1200, 900);
  const std::string text = "Kept for later";
  const std::vector<std::pair<std::string, std::string>> draft = {{"VELTRIN_E2E_TEXT", text},
                                                                  {"VELTRIN_E2E_PICTURE", picture}};
  auto saver = startChild("save-draft", kPagesOf50, draft);
  EXPECT_EQ(expectLine(*saver, "picked "), composerLine(1, 140 - static_cast<int>(text.size()) - 27, text));
  EXPECT_EQ(expectLine(*saver, "sheet "), "Save as Draft|Don't Save|Cancel");
  EXPECT_EQ(expectLine(*saver, "closed attached "), "0");
  EXPECT_EQ(expectLine(*saver, "drafts title "), "Drafts & Snippets rows 1");
  EXPECT_EQ(expectLine(*saver, "draft "), "New Tweet|1|" + text);
  expectCleanExit(*saver);
  expectFilesWhole();

  // In the files: the draft row and its one picture, upright and at most 800 pixels a side.
  auto stored = storedDrafts(accountsPath(), cachePath());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].text, text);
  EXPECT_EQ(stored[0].type, 0);
  EXPECT_EQ(stored[0].account, screenName());
  ASSERT_EQ(stored[0].images.size(), 1u);
  EXPECT_EQ(stored[0].images[0].pixelWidth(), 800);
  EXPECT_EQ(stored[0].images[0].pixelHeight(), 600);
  EXPECT_TRUE(samePixels(stored[0].images[0], attachedFormOf(picture)));

  auto reopener = startChild("reopen-draft", kPagesOf50, draft);
  EXPECT_EQ(expectLine(*reopener, "drafts title "), "Drafts & Snippets rows 1");
  EXPECT_EQ(expectLine(*reopener, "draft "), "New Tweet|1|" + text);
  EXPECT_EQ(expectLine(*reopener, "reopened "), composerLine(1, 140 - static_cast<int>(text.size()) - 27, text));
  EXPECT_EQ(expectLine(*reopener, "same picture "), "1");
  EXPECT_EQ(expectLine(*reopener, "drafts kept "), "1");
  expectCleanExit(*reopener);
  expectFilesWhole();
  EXPECT_TRUE(orphanAttachmentIDs(accountsPath(), cachePath()).empty());

  EXPECT_EQ(notPrivate(childHome_.path()), std::vector<std::string>{});
  EXPECT_EQ(notPrivate(service_.dataFolder()), std::vector<std::string>{});
}

TEST_F(ComposeEndToEndTest, FilesThatAreNoImageAttachNothingAndLoseNothing) {
  startService();
  const std::string picture = picturePath(5);
  std::vector<std::string> broken;
  auto write = [&](const std::string& name, const std::string& bytes) {
    broken.push_back(parentHome_.path() + "/" + name);
    std::ofstream(broken.back(), std::ios::binary) << bytes;
  };
  std::ifstream whole(picture, std::ios::binary);
  const std::string jpeg((std::istreambuf_iterator<char>(whole)), {});
  write("words.jpg", "this is not a picture at all");
  write("truncated.jpg", jpeg.substr(0, jpeg.size() / 3));
  // A PNG header that claims 2^31 − 1 pixels a side and nothing after it.
  static const char header[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x7f\xff\xff\xff\x7f\xff\xff\xff\x08\x06\0\0\0";
  write("header-only.png", std::string(header, sizeof header - 1));
  write("empty.jpg", "");
  std::string list;
  for (const auto& path : broken) list += (list.empty() ? "" : ";") + path;

  const std::string text = "Nothing of this goes";
  const int left = 140 - static_cast<int>(text.size());
  auto child = startChild("pick-broken-files", kPagesOf50,
                          {{"VELTRIN_E2E_TEXT", text}, {"VELTRIN_E2E_PICTURE", picture}, {"VELTRIN_E2E_BROKEN", list}});
  for (const auto& path : broken) {
    EXPECT_EQ(expectLine(*child, "broken "), composerLine(0, left, text)) << path;
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(expectLine(*child, "alert "), "“" + name + "” could not be read as a picture.");
  }
  EXPECT_EQ(expectLine(*child, "good "), composerLine(1, left - 27, text));
  EXPECT_EQ(expectLine(*child, "sheet "), "Save as Draft|Don't Save|Cancel");
  expectCleanExit(*child);
  expectFilesWhole();
  EXPECT_TRUE(storedDrafts(accountsPath(), cachePath()).empty());
}

// On the real window, the stand-in holds a post until it fails, with a second composer over the sending one:
// handed over by another start before the failure, opened as the failure comes in, or once its notice has
// gone. After the notice has run out, keys typed without a click go into the composer in front and the
// window draws what each composer holds; once the upper composer goes, the lower one takes the next keys.
class StackedComposerKeysTest : public WindowedEndToEndFixture {};

TEST_F(StackedComposerKeysTest, KeysGoIntoTheComposerInFrontWhateverTheLowerSendsFailureDoes) {
  const std::string path = "/1/statuses/update.json";
  for (const std::string order : {"while", "before", "after"}) {
    SCOPED_TRACE("the upper composer opens " + order + " the failure");
    std::string error;
    ASSERT_TRUE(service_.restart(&error, {"--slow", path + "=600000", "--fail", path + "=503"})) << error;
    const std::string lowerText = "Sent below, " + order;
    const std::string upperText = "Written on top, " + order;
    auto environment = windowedChild();
    environment.insert(environment.end(),
                       {{"VELTRIN_E2E_ORDER", order}, {"VELTRIN_E2E_TEXT", lowerText}, {"VELTRIN_E2E_UPPER", upperText}});
    auto child = startChild("keys-over-a-failed-send", kPagesOf50, environment);
    EXPECT_EQ(expectLine(*child, "sending"), "");
    if (order == "while") {
      const std::string url = testing::composeAddress(upperText);
      handOver(url);
      EXPECT_EQ(expectLine(*child, "stacked "), upperText);
    }
    ASSERT_TRUE(testing::waitUntil([&] { return service_.printed("HOLDING " + path); }, 60))
        << "the stand-in never held the post; the child said:\n" << child->transcript();
    service_.releaseHeld();
    EXPECT_EQ(expectLine(*child, "notice "), "service unavailable");
    EXPECT_EQ(expectLine(*child, "upper "), upperText + " on top");
    EXPECT_EQ(expectLine(*child, "lower "), lowerText);
    EXPECT_EQ(expectLine(*child, "window "), "drawn");
    EXPECT_EQ(expectLine(*child, "lower after "), lowerText + " below");
    expectCleanExit(*child);
  }
  std::string error;
  ASSERT_TRUE(service_.restart(&error, {})) << error;
}

}  // namespace
}  // namespace veltrin::endtoend
