/*
 * Holds the one pointer through which model objects reach the shell's state, and the fallback used
 * while it is null. The pointer is neither owned nor locked.
 */
#include "Classes/store/ModelAppServices.h"

namespace veltrin {
namespace {

ModelAppServices* installedDelegate = nullptr;

}  // namespace

ModelAppServices* ModelAppServices::getDelegate() { return installedDelegate; }
void ModelAppServices::setDelegate(ModelAppServices* delegate) { installedDelegate = delegate; }

ModelAppServices& ModelAppServices::current() {
  static ModelAppServices defaults;
  return installedDelegate ? *installedDelegate : defaults;
}

// The dark look gets a light grey, 200 of 255.
platform::graphics::Color ModelAppServices::CellFontColor2() const {
  return theTheme() == 1 ? platform::graphics::Color::black() : platform::graphics::Color::fromWhite(200.0 / 255.0);
}

void ModelAppServices::showURL(const std::string&, int) {}

}  // namespace veltrin
