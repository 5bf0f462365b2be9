/*
 * Compares a drawn picture with a stored PNG, allowing a limited share of pixels to differ.
 * matches() rejects an empty picture, then either rewrites the golden or loads it, checks the
 * size, and compares pixel by pixel. A mismatch leaves pictures in the golden-diffs folder, and
 * the failure text names them. The environment chooses between rewriting and comparing, and where
 * that folder lies.
 */
#include "GoldenImage.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace veltrin::testing {

using platform::graphics::Image;

namespace {

bool writeBytes(const std::string& path, const platform::foundation::Data& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// A file that cannot be opened reads as no bytes, which matches() reports as a missing golden.
platform::foundation::Data readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return platform::foundation::Data(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string diffFolder() {
  // An unset or empty variable means the current folder.
  const char* build = std::getenv("VELTRIN_BUILD_DIR");
  std::string folder = std::string(build && *build ? build : ".") + "/golden-diffs";
  ::mkdir(folder.c_str(), 0755);
  return folder;
}

}  // namespace

::testing::AssertionResult GoldenImage::matches(const Image& actual, const std::string& goldenFolder,
                                                const std::string& name, Tolerance tolerance) {
  if (actual.isNull()) return ::testing::AssertionFailure() << name << ": nothing was drawn";
  std::string goldenPath = goldenFolder + "/" + name + ".png";
  const char* update = std::getenv("VELTRIN_UPDATE_GOLDENS");
  // Only the exact value "1" rewrites. This branch returns before any comparison, so a picture
  // that changed passes in such a run.
  if (update && std::string(update) == "1") {
    if (!writeBytes(goldenPath, actual.encodePNG())) return ::testing::AssertionFailure() << "cannot write " << goldenPath;
    return ::testing::AssertionSuccess() << "rewrote " << goldenPath;
  }
  platform::foundation::Data bytes = readBytes(goldenPath);
  if (bytes.empty())
    return ::testing::AssertionFailure() << "no golden at " << goldenPath << " (run with VELTRIN_UPDATE_GOLDENS=1)";
  Image golden = Image::decode(bytes);
  if (golden.isNull()) return ::testing::AssertionFailure() << goldenPath << " does not decode";
  std::string actualPath = diffFolder() + "/" + name + ".actual.png";
  // Sizes must agree before the loop below, which indexes the golden's bytes by the drawn
  // picture's length. There is no diff picture in this case, only the drawn one.
  if (golden.pixelWidth() != actual.pixelWidth() || golden.pixelHeight() != actual.pixelHeight()) {
    writeBytes(actualPath, actual.encodePNG());
    return ::testing::AssertionFailure() << name << ": size " << actual.pixelWidth() << "x" << actual.pixelHeight()
                                         << ", golden " << golden.pixelWidth() << "x" << golden.pixelHeight()
                                         << "; picture kept at " << actualPath;
  }
  int w = actual.pixelWidth(), h = actual.pixelHeight();
  std::vector<std::uint8_t> a = actual.upright().rgba(), g = golden.upright().rgba();
  std::vector<std::uint8_t> diff(a.size());
  std::size_t differing = 0;
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); i += 4) {
    int delta = 0;
    // A pixel's difference is that of its worst channel, alpha included: (10, 20, 30, 255) against
    // (12, 20, 25, 255) gives 5. It counts as differing only above the tolerance, so 5 passes with
    // a tolerance of 5.
    for (int c = 0; c < 4; ++c) delta = std::max(delta, std::abs(int(a[i + std::size_t(c)]) - int(g[i + std::size_t(c)])));
    worst = std::max(worst, delta);
    bool bad = delta > tolerance.channel;
    differing += bad;
    // The diff shows the golden faintly, with the pixels beyond tolerance in red.
    diff[i] = bad ? 255 : std::uint8_t(g[i] / 4 + 160);
    // A quarter of the golden's value plus 160 keeps each channel between 160 and 223, pale enough
    // for the red to stand out.
    diff[i + 1] = bad ? 0 : std::uint8_t(g[i + 1] / 4 + 160);
    diff[i + 2] = bad ? 0 : std::uint8_t(g[i + 2] / 4 + 160);
    diff[i + 3] = 255;
  }
  // The share is a fraction, not a percentage: 10 differing pixels in a 100 by 50 picture give
  // 0.002, which the message shows as 0.2%.
  double share = double(differing) / double(std::size_t(w) * std::size_t(h));
  if (share <= tolerance.differingShare) return ::testing::AssertionSuccess();
  std::string diffPath = diffFolder() + "/" + name + ".diff.png";
  // Pictures are written only past the allowed share, so a pass within tolerance leaves none.
  writeBytes(actualPath, actual.encodePNG());
  writeBytes(diffPath, Image::fromRGBA(w, h, diff.data()).encodePNG());
  return ::testing::AssertionFailure() << name << ": " << differing << " pixels (" << share * 100
                                       << "%) differ by more than " << tolerance.channel << " (worst " << worst
                                       << "); see " << actualPath << " and " << diffPath;
}

}  // namespace veltrin::testing
