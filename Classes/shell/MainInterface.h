#pragma once
// The main interface file: the application's delegate, the window and the tab bar controller with its six
// tab screens, built in code and registered under kName. The program registers it before launching.
#include <memory>

#include "platform/ui/InterfaceFile.h"

namespace veltrin {

class VeltrinHDAppDelegate;

class MainInterface {
 public:
  static constexpr const char* kName = "MainWindow";

  // Registers the builder (again, after a test replaced it).
  static void registerFile();
  // Loads the file: makes the objects and the delegate the application's delegate. Returns the delegate.
  static std::shared_ptr<VeltrinHDAppDelegate> load();
};

}  // namespace veltrin
