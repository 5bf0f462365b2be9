#pragma once
// The device: its physical orientation, which the test driver or the display changes. A change posts
// kOrientationDidChangeNotification and reaches every window as a rotation (see Window).
namespace platform::ui {

class Device {
 public:
  // The platform's values; the interface orientations use 1-4 alike.
  enum Orientation : int {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    FaceUp = 5,
    FaceDown = 6,
  };
  static constexpr const char* kOrientationDidChangeNotification = "DeviceOrientationDidChangeNotification";

  static Device& current();

  int orientation() const { return orientation_; }
  // Sets the orientation; 1-4 are delivered to the windows as a rotation.
  void setOrientation(int orientation);
  static bool isLandscape(int orientation) { return orientation == LandscapeLeft || orientation == LandscapeRight; }
  static bool isPortrait(int orientation) { return orientation == Portrait || orientation == PortraitUpsideDown; }

  // 1: the tablet idiom.
  int userInterfaceIdiom() const { return 1; }

  // Back to portrait without telling anyone (tests).
  void reset() { orientation_ = Portrait; }

 private:
  int orientation_ = Portrait;
};

}  // namespace platform::ui
