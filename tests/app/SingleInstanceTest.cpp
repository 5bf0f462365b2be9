// One window per data home: a later start hands its URL to the program that holds the data home, and the
// desktop entry claims every URL scheme the bundle declares.
#include "SingleInstance.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

using platform::foundation::RunLoop;

TEST(SingleInstanceTest, ALaterStartHandsItsURLToTheFirstAndOtherHomesStayApart) {
  testing::TempHome home, other;
  SingleInstance first;
  ASSERT_EQ(first.claim(home.path(), ""), SingleInstance::Outcome::First);
  std::vector<std::string> received;
  first.listen([&](const std::string& url) { received.push_back(url); });

  // Holds percent escapes and a bare "@", so the comparison below shows that the URL arrives
  // unchanged, neither decoded nor escaped again.
  const std::string url = "veltrincompose://Gr%C3%BC%C3%9Fe%20@bob";
  SingleInstance second;
  EXPECT_EQ(second.claim(home.path(), url), SingleInstance::Outcome::HandedOver);
  SingleInstance third;
  EXPECT_EQ(third.claim(home.path(), ""), SingleInstance::Outcome::HandedOver) << "a plain start hands over nothing";
  SingleInstance elsewhere;
  EXPECT_EQ(elsewhere.claim(other.path(), url), SingleInstance::Outcome::First);
  // One byte over the limit is refused outright, not cut short and handed over.
  SingleInstance oversized;
  EXPECT_EQ(oversized.claim(home.path(), std::string(SingleInstance::kMaxURLBytes + 1, 'a')),
            SingleInstance::Outcome::Failed);

  // The first program receives URLs only while its run loop turns, so they are awaited here, for
  // at most 20 seconds. They come in the order of the starts, the plain one as an empty text.
  ASSERT_TRUE(RunLoop::current().runUntil([&] { return received.size() >= 2; }, 20));
  EXPECT_EQ(received[0], url);
  EXPECT_EQ(received[1], "");
}

TEST(SingleInstanceTest, TheHomeIsFreeAgainOnceItsProgramEnds) {
  testing::TempHome home;
  {
    // The claim lasts as long as this object; the end of the block gives the home up.
    SingleInstance first;
    ASSERT_EQ(first.claim(home.path(), ""), SingleInstance::Outcome::First);
  }
  SingleInstance next;
  EXPECT_EQ(next.claim(home.path(), ""), SingleInstance::Outcome::First);
}

TEST(DesktopEntryTest, ClaimsEverySchemeTheBundleDeclares) {
  std::string build = std::getenv("VELTRIN_BUILD_DIR");
  std::ifstream file(build + "/veltrin-hd.desktop");
  ASSERT_TRUE(file) << "the build writes veltrin-hd.desktop";
  std::stringstream text;
  text << file.rdbuf();
  auto info = platform::foundation::PropertyList::readFile(build + "/resources/Info.plist");
  ASSERT_TRUE(info && info->asDictionary());
  int schemes = 0;
  for (const auto& type : *info->asDictionary()->get("CFBundleURLTypes")->asArray()) {
    for (const auto& scheme : *type.asDictionary()->get("CFBundleURLSchemes")->asArray()) {
      std::string lower = *scheme.asString();
      // The entry lists schemes in lower case, however the bundle spells them. The cast matters
      // because tolower() is undefined for negative values.
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // The closing ";" stops a scheme from passing as the beginning of a longer one.
      EXPECT_NE(text.str().find("x-scheme-handler/" + lower + ";"), std::string::npos) << lower;
      ++schemes;
    }
  }
  // Without this, a bundle that declares no scheme would pass with nothing compared.
  EXPECT_GT(schemes, 0);
  EXPECT_NE(text.str().find("Exec=" + build + "/app/veltrin %u"), std::string::npos) << text.str();
}

}  // namespace
}  // namespace veltrin
