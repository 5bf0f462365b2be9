/*
 * Holds the pointer to the installed shell and the static helpers that work through it. With no
 * shell installed, every orientation is allowed, and recording one or purging images does nothing.
 */
#include "ComposeAppServices.h"

#include <cctype>

#include "Classes/store/StoreAppServices.h"
#include "Classes/store/UnheldImages.h"
#include "Classes/store/UserAccount.h"

namespace veltrin {

namespace {
ComposeAppServices* installed = nullptr;
}

ComposeAppServices* ComposeAppServices::getDelegate() { return installed; }

void ComposeAppServices::setDelegate(ComposeAppServices* delegate) { installed = delegate; }

std::shared_ptr<UserAccount> ComposeAppServices::activeAccount() const {
  StoreAppServices* store = StoreAppServices::getDelegate();
  if (!store) return nullptr;
  const std::string me = activeUsername();
  for (const auto& account : store->accountsInfo())
    if (account && account->username().text() == me) return account;
  return nullptr;
}

bool ComposeAppServices::allowsOrientation(int orientation) {
  // Orientation 1 passes whatever the setting; the others are refused only by a rotateMode of 1.
  return orientation == 1 || !installed || installed->rotateMode() != 1;
}

void ComposeAppServices::recordOrientation(int orientation) {
  if (!installed) return;
  // 1 and 2 are recorded as portrait, 3 and 4 as landscape; another value leaves the flag as it
  // was.
  if (orientation == 1 || orientation == 2) installed->setcurrentOrientation(0);
  else if (orientation == 3 || orientation == 4) installed->setcurrentOrientation(1);
}

void ComposeAppServices::purgeUnheldImages() {
  if (installed) UnheldImages::purge(installed->imageStore());
}

std::string ComposeAppServices::filePath(const platform::foundation::URL& url) {
  std::string path = url.path();
  std::string out;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Both hex digits must be present, so a trailing "%2" is copied as it stands. In "a%20b" the
    // escape at index 1 becomes a space, i moves to 3, and the loop goes on at "b".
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
