// Settings read at launch and the program-wide look: theme, text size, orientation.
#include <algorithm>
#include <climits>

#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/ShellScreens.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "platform/foundation/UserDefaults.h"

namespace veltrin {

using platform::foundation::UserDefaults;
using Color = platform::graphics::Color;

namespace {

// One theme's complete set of values. lightLook and darkLook fill it by position, and neighbouring
// fields share a type, so a field moved here without moving its value in both would still compile
// and show the wrong colour. An empty colour means the theme sets none: the light look leaves both
// bar tints empty.
struct Look {
  std::string cellBackGround;
  std::optional<Color> cellSep;
  std::optional<Color> cellFontColor;
  std::optional<Color> cellFontColor2;
  std::string pBack;
  std::optional<Color> tBackGround;
  std::optional<Color> barTintColor;
  std::optional<Color> loadingmoreColor;
  std::string pTop;
  std::optional<Color> navBarTintColor;
};

int gTheme = 0;
int gFontSize = 15;
int gOrientation = 0;
// Holds empty names and no colours until the first setTheme, which initPrefs calls.
Look gLook;

Look lightLook() {
  return {"cellBack0.png",
          Color(0.878, 0.878, 0.878, 1),
          Color(0.15, 0.15, 0.25, 1),
          Color(0.2, 0.2, 0.3, 1),
          "pBack.png",
          Color(1, 1, 1, 1),
          std::nullopt,
          Color(0.9, 0.9, 0.9, 0),
          "profileTop.png",
          std::nullopt};
}

Look darkLook() {
  return {"cellBackDark2.png",
          Color(0, 0, 0, 1),
          Color(0.85, 0.85, 0.85, 1),
          Color(0.7, 0.7, 0.75, 1),
          "pBack2.png",
          Color(0, 0, 0, 1),
          Color(0.25, 0.25, 0.25, 1),
          Color(0, 0, 0, 0),
          "profileTopDark.png",
          Color(45.0 / 255, 45.0 / 255, 45.0 / 255, 1)};
}

// Stored numbers of any size read as a 32-bit value without wrapping.
int readInt(const UserDefaults& defaults, const char* key) {
  return static_cast<int>(std::clamp<long long>(defaults.integerForKey(key), INT_MIN, INT_MAX));
}

}  // namespace

// The getters return copies of the current values, so a caller that keeps one must ask again after
// setTheme or setFontSize.
int VeltrinHDAppDelegate::theTheme() { return gTheme; }
int VeltrinHDAppDelegate::fontSize() { return gFontSize; }
// Changes the value in memory only; nothing is stored and no screen is told.
void VeltrinHDAppDelegate::setFontSize(int size) { gFontSize = size; }
int VeltrinHDAppDelegate::getCurrentOrientation() { return gOrientation; }
void VeltrinHDAppDelegate::setcurrentOrientation(int orientation) { gOrientation = orientation; }
std::optional<Color> VeltrinHDAppDelegate::navBarTintColor() { return gLook.navBarTintColor; }
std::optional<Color> VeltrinHDAppDelegate::barTintColor() { return gLook.barTintColor; }
std::optional<Color> VeltrinHDAppDelegate::CellSep() { return gLook.cellSep; }
std::optional<Color> VeltrinHDAppDelegate::CellFontColor() { return gLook.cellFontColor; }
std::optional<Color> VeltrinHDAppDelegate::CellFontColor2() { return gLook.cellFontColor2; }
std::optional<Color> VeltrinHDAppDelegate::tBackGround() { return gLook.tBackGround; }
std::optional<Color> VeltrinHDAppDelegate::loadingmoreColor() { return gLook.loadingmoreColor; }
std::string VeltrinHDAppDelegate::CellBackGround() { return gLook.cellBackGround; }
std::string VeltrinHDAppDelegate::pBack() { return gLook.pBack; }
std::string VeltrinHDAppDelegate::pTop() { return gLook.pTop; }

// Only 1 selects the light look; every other number, 0 or 7 alike, selects the dark one, while
// theTheme still reports the number as given.
void VeltrinHDAppDelegate::setTheme(int theme) {
  gTheme = theme;
  if (theme == 1) {
    platform::ui::Application::shared().setStatusBarStyle(0);
    gLook = lightLook();
  } else {
    platform::ui::Application::shared().setStatusBarStyle(2);
    gLook = darkLook();
  }
  // The new look must be in gLook before this point, because screens that restyle themselves read
  // it through the getters. The hook may be unset and a tab may have no screen, hence both tests.
  if (ShellScreens::current().resetCellTheme) ShellScreens::current().resetCellTheme();
  for (int index : {0, 1, 2}) {
    if (TabScreen* screen = tabScreen(index)) screen->setTheme();
  }
}

void VeltrinHDAppDelegate::initPrefs() {
  UserDefaults& defaults = UserDefaults::standardUserDefaults();

  // A size below 1 (text, a negative number) counts as absent.
  int size = readInt(defaults, SettingsKeys::fontsize);
  // An absent size is written back as 18, so later readers of the store find a usable number. The
  // upper limit applies in memory only: a stored 40 gives 28 here and stays 40 in the store.
  if (size < 1) {
    size = 18;
    defaults.setInteger(18, SettingsKeys::fontsize);
  }
  gFontSize = std::min(size, 28);

  // Comes after gFontSize is set, so screens restyled by this call already see the stored size.
  // The settings below are not loaded yet at that moment.
  setTheme(readInt(defaults, SettingsKeys::theme));

  scrollToTop = readInt(defaults, SettingsKeys::scrollToTop);
  soundOnOff = readInt(defaults, SettingsKeys::soundonoff);
  badges = readInt(defaults, SettingsKeys::badges);
  split = readInt(defaults, SettingsKeys::split);

  imageService = readInt(defaults, SettingsKeys::imageService);
  // A number above 4 goes back to 0 in the store as well, so the next launch reads 0 directly.
  if (imageService > 4) {
    imageService = 0;
    defaults.setInteger(0, SettingsKeys::imageService);
  }
  UrlShorteningService = readInt(defaults, SettingsKeys::UrlShorteningService);
  tweetsToLoad = readInt(defaults, SettingsKeys::tweetsToLoad);
  // 0 stands for no choice and becomes 100 in memory; the store keeps its 0.
  if (tweetsToLoad == 0) tweetsToLoad = 100;
  rotateMode = readInt(defaults, SettingsKeys::rotateMode);
  // 1 to 5 minutes or off; nothing else makes a usable period.
  refreshMode = readInt(defaults, SettingsKeys::refreshMode);
  // Together the two tests keep the mode between 1 and kRefreshOff: 0 or -3 becomes 1, and
  // anything past the end means off. The store is left as it was.
  if (refreshMode < 1) refreshMode = 1;
  if (refreshMode > kRefreshOff) refreshMode = kRefreshOff;
  showNameOption = readInt(defaults, SettingsKeys::showNameOption);
  videoService = readInt(defaults, SettingsKeys::videoService);
  buttonColors = readInt(defaults, SettingsKeys::buttonColors);
  SnippetExpansion = readInt(defaults, SettingsKeys::SnippetExpansion);
  ReadLaterMenu = readInt(defaults, SettingsKeys::ReadLaterMenu);

  // These two are only given defaults here, not loaded into members. The tag is written only when
  // no object exists, so a stored empty text is kept.
  if (defaults.integerForKey(SettingsKeys::ffnumber) == 0) defaults.setInteger(5, SettingsKeys::ffnumber);
  if (defaults.objectForKey(SettingsKeys::followfriday).isNull())
    defaults.setObject(Value("#FF"), SettingsKeys::followfriday);
  defaults.synchronize();
}

}  // namespace veltrin
