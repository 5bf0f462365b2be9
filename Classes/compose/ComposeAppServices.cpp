#include "ComposeAppServices.h"

#include <cctype>

namespace veltrin {

namespace {
ComposeAppServices* installed = nullptr;
}

ComposeAppServices* ComposeAppServices::getDelegate() { return installed; }

void ComposeAppServices::setDelegate(ComposeAppServices* delegate) { installed = delegate; }

std::string ComposeAppServices::filePath(const platform::foundation::URL& url) {
  std::string path = url.path();
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
      out.push_back(static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(path[i]);
    }
  }
  return out;
}

}  // namespace veltrin
