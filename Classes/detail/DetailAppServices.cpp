/*
 * Supplies the default answers of the application delegate and the static helpers that the
 * message, chain and tweet row code calls. A delegate pointer held here is set by the shell; the
 * look helpers go through it or, without one, through a plain fallback object, so they have an
 * answer either way. Colours and row background come from the composer's services when those are
 * installed, and from the theme otherwise.
 */
#include "Classes/detail/DetailAppServices.h"

#include <algorithm>

#include "Classes/compose/ComposeAppServices.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "Classes/store/ModelAppServices.h"
#include "Classes/store/MyStatus.h"
#include "Classes/store/StoreAppServices.h"
#include "Classes/store/UnheldImages.h"
#include "Classes/store/UserAccount.h"

namespace veltrin {
namespace {
// Not owned: whoever installs a delegate must remove it before destroying it.
DetailAppServices* installed = nullptr;
DetailAppServices fallback;

bool lightLook() { return ModelAppServices::current().theTheme() == 1; }

const DetailAppServices& current() { return installed ? *installed : fallback; }
}  // namespace

DetailAppServices* DetailAppServices::getDelegate() { return installed; }
void DetailAppServices::setDelegate(DetailAppServices* delegate) { installed = delegate; }

// The cache is reached only after the status was found in the home list; an unknown id, or no
// store, returns before that and changes nothing.
void DetailAppServices::homeStatusDeleted(std::uint64_t statusID) {
  auto* store = StoreAppServices::getDelegate();
  if (!store) return;
  auto& list = store->statuses();
  auto at = std::find_if(list.begin(), list.end(), [statusID](const auto& s) { return s && s->ID() == statusID; });
  if (at == list.end()) return;
  list.erase(at);
  if (DBHandlerUpdate* db = dbHandler()) db->deleteTweet(statusID);
}

platform::graphics::Color DetailAppServices::CellSep() const {
  if (auto* compose = ComposeAppServices::getDelegate()) return compose->CellSep();
  return platform::graphics::Color::fromWhite(lightLook() ? 0.8 : 0.2);
}

platform::graphics::Color DetailAppServices::CellFontColor() const {
  if (auto* compose = ComposeAppServices::getDelegate()) return compose->CellFontColor();
  return platform::graphics::Color::fromWhite(lightLook() ? 0.1 : 0.85);
}

std::string DetailAppServices::CellBackGround() const {
  if (auto* compose = ComposeAppServices::getDelegate()) return compose->CellBackGround();
  return lightLook() ? "cellBack0.png" : "cellBackDark2.png";
}

// A null user gives no screen. The opener is ignored here, since a profile made by screen name has
// no use for it.
DetailAppServices::Screen DetailAppServices::makeProfileOfUser(const std::shared_ptr<UserAccount>& user,
                                                                std::weak_ptr<void>) {
  return user ? makeProfile(user->username().text()) : nullptr;
}

platform::graphics::Color DetailAppServices::cellSep() { return current().CellSep(); }
platform::graphics::Color DetailAppServices::cellFontColor() { return current().CellFontColor(); }
std::string DetailAppServices::cellBackGround() { return current().CellBackGround(); }

// Portrait (1) is accepted whatever the setting. Orientation 3 is refused only when a delegate is
// installed and its rotateMode is 1.
bool DetailAppServices::allowsOrientation(int orientation) {
  return orientation == 1 || !installed || installed->rotateMode() != 1;
}

// Both portrait values (1, 2) record 0 and both landscape values (3, 4) record 1; any other value
// leaves the last record as it was.
void DetailAppServices::recordOrientation(int orientation) {
  if (!installed) return;
  if (orientation == 1 || orientation == 2) installed->setcurrentOrientation(0);
  else if (orientation == 3 || orientation == 4) installed->setcurrentOrientation(1);
}

void DetailAppServices::purgeUnheldImages() {
  if (StoreAppServices* store = StoreAppServices::getDelegate()) UnheldImages::purge(store->imageStore());
}

}  // namespace veltrin
