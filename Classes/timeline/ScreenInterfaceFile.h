#pragma once
// An interface file whose builder has its owner build its own views: registered under the name with the
// owner's class, it calls the owner's buildInterface when the owner is one, and connects nothing else.
#include <string>

#include "platform/ui/InterfaceFile.h"

namespace veltrin {

class ScreenInterfaceFile {
 public:
  template <typename Screen>
  static void registerBuilder(const std::string& name) {
    platform::ui::InterfaceFile::registerBuilder(name, [](platform::ui::Responder* owner) {
      if (auto* screen = dynamic_cast<Screen*>(owner)) screen->buildInterface();
      return platform::ui::InterfaceFile::Objects{};
    });
  }
};

}  // namespace veltrin
