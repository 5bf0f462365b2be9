// The program turns with the device: in a real window on a private X server, every tab follows Ctrl+R and a
// resize across square under the rotation setting "On" and stays upright under "Off", with each screen laid
// out for the orientation it shows; sheets and popovers stay where the window shows them. A screenshot
// without --portrait is landscape.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <tuple>
#include <map>
#include <set>
#include <sstream>

#include "EndToEndFixture.h"
#include "support/DBusFixture.h"
#include "support/LoopbackProcess.h"
#include "support/WindowManagerFixture.h"
#include "support/XvfbFixture.h"

namespace veltrin::endtoend {
namespace {

// "key=value key=value" words of a reported line.
std::map<std::string, std::string> words(const std::string& line) {
  std::map<std::string, std::string> result;
  std::istringstream in(line);
  for (std::string word; in >> word;) {
    auto equals = word.find('=');
    if (equals != std::string::npos) result[word.substr(0, equals)] = word.substr(equals + 1);
  }
  return result;
}

std::string rect(double x, double y, double width, double height) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%g,%g,%g,%g", x, y, width, height);
  return buffer;
}

bool isLandscape(int orientation) { return orientation == 3 || orientation == 4; }

class RotationEndToEndTest : public EndToEndFixture {
 protected:
  void SetUp() override {
    if (testing::LoopbackProcess::findProgram("xdotool").empty()) GTEST_FAIL() << "xdotool is not installed (scripts/install-deps)";
    startService();
  }

  std::unique_ptr<ChildProcess> startTurning(int rotateMode) {
    auto child = startChild("turn-by-hand", "tweetsToLoad=20,refreshMode=5,split=1,rotateMode=" + std::to_string(rotateMode),
                            WindowedEndToEndFixture::windowedChild());
    EXPECT_EQ(expectLine(*child, "window"), "");
    return child;
  }

  void expectEveryTabWholeOnceOn(const std::string& childName, const std::vector<std::string>& steps,
                                 const std::string& heldInterface);

  testing::XvfbFixture display_;
  testing::DBusFixture bus_;
};

std::vector<double> numbers(const std::string& text) {
  std::vector<double> result;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');) result.push_back(std::stod(part));
  return result;
}

// A tab's screen after a turn: "On" follows the device, "Off" keeps upright portrait, and the screen fills
// the window above the tab bar, laid out for what it shows.
void expectTurnedTab(std::map<std::string, std::string> line, int rotateMode) {
  SCOPED_TRACE("tab " + line["tab"] + " device " + line["device"]);
  int tab = std::stoi(line["tab"]), device = std::stoi(line["device"]), interface = std::stoi(line["interface"]);
  EXPECT_EQ(interface, rotateMode == 0 ? device : 1);
  bool landscape = isLandscape(interface);
  double width = landscape ? 1024 : 768, height = landscape ? 768 : 1024;
  EXPECT_EQ(line["tabs"], rect(0, 20, width, height - 20));
  EXPECT_EQ(line["screen"], rect(0, 20, width, height - 20 - 49));
  if (tab != 0) return;
  // The home screen: the list beside the pane in landscape (the split view), the pane above it upright.
  if (landscape) {
    EXPECT_EQ(line["list"], rect(0, 44, 512, 655));
    EXPECT_EQ(line["pane"], rect(512, 44, 512, 675));
  } else {
    EXPECT_EQ(line["pane"], rect(0, 44, 768, 320));
    EXPECT_EQ(line["list"].substr(0, 2), "0,") << line["list"];
  }
}

// What a toolbar button of the home screen opened: the profile as a form sheet and the composer as a page
// sheet where the platform puts them, the settings in a popover under its button, inside the window.
void expectOpened(const std::string& what, std::map<std::string, std::string> line) {
  SCOPED_TRACE(what + " with interface " + line["interface"]);
  bool landscape = isLandscape(std::stoi(line["interface"]));
  double width = landscape ? 1024 : 768, height = landscape ? 768 : 1024;
  if (what == "profile") {
    EXPECT_EQ(line["style"], "2");
    EXPECT_EQ(line["frame"], rect((width - 540) / 2, 20 + (height - 20 - 620) / 2, 540, 620));
  } else if (what == "composer") {
    EXPECT_EQ(line["style"], "1");
    EXPECT_EQ(line["frame"], landscape ? rect(128, 20, 768, 748) : rect(0, 20, 768, 1004));
  } else {
    auto frame = numbers(line["popover"]), anchor = numbers(line["anchor"]);
    ASSERT_EQ(frame.size(), 4u);
    ASSERT_EQ(anchor.size(), 4u);
    EXPECT_EQ(line["arrow"], "1");
    EXPECT_EQ(frame[2], 320);
    EXPECT_GE(frame[0], 10);
    EXPECT_LE(frame[0] + frame[2], width - 10);
    EXPECT_LE(frame[1] + frame[3], height - 10);
    EXPECT_EQ(frame[1], anchor[1] + anchor[3] + 21);
    EXPECT_GE(anchor[0] + anchor[2] / 2, frame[0]);
  }
}

TEST_F(RotationEndToEndTest, EveryTabTurnsWithTheDeviceUnlessTheSettingHoldsItUpright) {
  std::string error;
  ASSERT_TRUE(display_.start(&error, 60)) << error;
  ASSERT_TRUE(bus_.start(&error)) << error;
  for (int rotateMode : {0, 1}) {
    SCOPED_TRACE("rotateMode " + std::to_string(rotateMode));
    auto child = startTurning(rotateMode);
    std::map<int, std::set<int>> interfaces;  // by tab
    std::map<std::string, std::set<int>> opened;
    int turned = 0;
    for (std::string line; child->nextLine(&line, 240) && line.rfind("exit ", 0) != 0;) {
      ASSERT_EQ(line.rfind("failed", 0), std::string::npos) << child->transcript();
      if (line.rfind("turned ", 0) == 0) {
        auto reported = words(line);
        expectTurnedTab(reported, rotateMode);
        interfaces[std::stoi(reported["tab"])].insert(std::stoi(reported["interface"]));
        ++turned;
      } else if (line.rfind("opened ", 0) == 0) {
        std::string what = line.substr(7, line.find(' ', 7) - 7);
        auto reported = words(line);
        expectOpened(what, reported);
        opened[what].insert(std::stoi(reported["interface"]));
      }
    }
    EXPECT_EQ(child->wait(), 0) << child->transcript();
    // Six tabs turned twice each, then two resizes of the window.
    EXPECT_EQ(turned, 14);
    const std::set<int> both = rotateMode == 0 ? std::set<int>{1, 3} : std::set<int>{1};
    for (int tab = 0; tab < 6; ++tab) EXPECT_EQ(interfaces[tab], both) << "tab " << tab;
    for (const char* what : {"profile", "composer", "settings"}) EXPECT_EQ(opened[what], both) << what;
  }
}

// Under a window manager on a 1280 x 1024 screen, lower than an upright window at a point a pixel with its
// title bar: each turn gives a window whose frame lies inside the screen, the tab bar shown on the X screen
// as the window draws it, and maximising (and restoring) keeps the orientation the window was turned to. A
// turn keeps the window where it was, where the manager put it and moved to the middle of the screen.
TEST_F(RotationEndToEndTest, UnderAWindowManagerEachTurnFitsTheScreenAndMaximisingKeepsTheOrientation) {
  std::string error;
  ASSERT_TRUE(display_.start(&error, 60, "1280x1024x24")) << error;
  ASSERT_TRUE(bus_.start(&error)) << error;
  testing::WindowManagerFixture manager;
  ASSERT_TRUE(manager.start(&error)) << error;
  auto child = startChild("turn-under-a-window-manager", "tweetsToLoad=20,refreshMode=5,split=1,rotateMode=0",
                          WindowedEndToEndFixture::windowedChild());
  const std::vector<std::pair<std::string, int>> steps = {
      {"start", 3},   {"turned", 1},         {"maximised", 1}, {"restored", 1}, {"turned back", 3},
      {"centred", 3}, {"centred turned", 1}, {"centred turned back", 3}};
  std::map<std::string, std::vector<double>> frames;
  for (const auto& [step, interface] : steps) {
    SCOPED_TRACE(step);
    auto line = words(expectLine(*child, step + " "));
    EXPECT_EQ(line["interface"], std::to_string(interface));
    EXPECT_EQ(line["tabbar"], "shown");
    auto frame = numbers(line["frame"]);
    ASSERT_EQ(frame.size(), 4u) << line["frame"];
    EXPECT_GE(frame[0], 0);
    EXPECT_GE(frame[1], 0);
    EXPECT_LE(frame[0] + frame[2], 1280);
    EXPECT_LE(frame[1] + frame[3], 1024);
    frames[step] = frame;
  }
  // A turn keeps the frame's middle across (the upright frame fills the height, against both edges), and a turn
  // back puts it where it began: from where the window manager put it, through a maximise and restore, and from
  // the middle of the screen.
  for (const auto& [from, turned, back] : {std::tuple{"start", "turned", "turned back"},
                                           std::tuple{"centred", "centred turned", "centred turned back"}}) {
    SCOPED_TRACE(from);
    const auto& before = frames[from];
    const auto& upright = frames[turned];
    const double middle = before[0] + std::floor(before[2] / 2), wanted = middle - std::floor(upright[2] / 2);
    EXPECT_EQ(upright[0], std::clamp(wanted, 0.0, 1280 - upright[2])) << "turned from " << before[0] << " wide " << before[2];
    EXPECT_EQ(frames[back], before);
  }
  EXPECT_EQ(child->wait(), 0) << child->transcript();
}

// Auto Rotate set Off, the screens held upright, the setting On again, the window dragged wide: `child` reports
// every tab after each of `steps` ("off": turned upright; "on": after On and the drag, with how home was laid
// out while held before it). Every tab is laid out whole for the orientation it shows, home's toolbar across
// the whole width.
void RotationEndToEndTest::expectEveryTabWholeOnceOn(const std::string& childName, const std::vector<std::string>& steps,
                                                     const std::string& heldInterface) {
  std::string error;
  ASSERT_TRUE(display_.start(&error, 60)) << error;
  ASSERT_TRUE(bus_.start(&error)) << error;
  auto child = startChild(childName, "tweetsToLoad=20,refreshMode=5,split=1,rotateMode=0",
                          WindowedEndToEndFixture::windowedChild());
  for (const std::string& step : steps) {
    if (step == "on") {
      auto held = words(expectLine(*child, "held "));
      EXPECT_EQ(held["interface"], heldInterface) << "the setting did not hold the screens";
      auto toolbar = numbers(held["toolbar"]);
      ASSERT_EQ(toolbar.size(), 4u) << child->transcript();
      EXPECT_EQ(toolbar[2], 768) << "home was not laid out upright while held";
    }
    for (int tab = 0; tab < 6; ++tab) {
      SCOPED_TRACE(step + ", tab " + std::to_string(tab));
      auto line = words(expectLine(*child, step + " turned "));
      EXPECT_EQ(line["interface"], step == "off" ? "1" : "3");
      expectTurnedTab(line, 0);
      if (tab == 0) {
        EXPECT_EQ(numbers(line["toolbar"]).at(2), step == "off" ? 768 : 1024) << line["toolbar"];
      }
    }
  }
  EXPECT_EQ(child->wait(), 0) << child->transcript();
}

// Held upright by a turn upright and the device turned on its side again.
TEST_F(RotationEndToEndTest, AutoRotateOnAgainLaysEveryScreenOutWholeAtTheNextTurn) {
  expectEveryTabWholeOnceOn("rotation-setting-back-on", {"off", "on"}, "1");
}

// Off chosen on the side and home shown again by its tab: laid out upright inside the wide screen.
TEST_F(RotationEndToEndTest, AutoRotateOnAgainOnItsSideLaysHomeOutWholeAtTheNextResize) {
  expectEveryTabWholeOnceOn("rotation-setting-back-on-on-its-side", {"on"}, "3");
}

// Without a display nor --portrait the program draws its screen in landscape, the way the device lies.
TEST_F(RotationEndToEndTest, AScreenshotIsLandscapeUnlessPortraitIsAsked) {
  ASSERT_EQ(firstRun(20, "tweetsToLoad=20,refreshMode=5").size(), 20u);
  for (bool portrait : {false, true}) {
    SCOPED_TRACE(portrait ? "--portrait" : "default");
    std::string path = childHome_.path() + "/screen.png";
    std::vector<std::string> arguments{"--screenshot", path};
    if (portrait) arguments.push_back("--portrait");
    ChildProcess program;
    std::string error;
    ASSERT_TRUE(program.startProgram(std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin", arguments,
                                     programEnvironment(), &error))
        << error;
    EXPECT_EQ(program.wait(), 0) << program.transcript();
    // The picture's size from its header: width and height, big-endian, at bytes 16 and 20.
    std::ifstream png(path, std::ios::binary);
    unsigned char header[24] = {};
    ASSERT_TRUE(png.read(reinterpret_cast<char*>(header), sizeof header)) << path;
    auto at = [&](int offset) {
      return (header[offset] << 24) | (header[offset + 1] << 16) | (header[offset + 2] << 8) | header[offset + 3];
    };
    EXPECT_EQ(at(16), portrait ? 768 : 1024);
    EXPECT_EQ(at(20), portrait ? 1024 : 768);
  }
}

}  // namespace
}  // namespace veltrin::endtoend
