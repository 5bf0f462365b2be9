#pragma once
// What the profile screens ask of the shell, answered from the application delegate: the notice panel,
// the look, the orientation, the image cache, the active account and its database, the pull header, and
// the screens of other folders (through the shell's makers, titled placeholders until those exist).
#include <memory>

#include "Classes/profiles/ProfileAppServices.h"
#include "Classes/store/DBHandlerUpdate.h"

namespace veltrin {

class VeltrinHDAppDelegate;

class ProfileServices : public ProfileAppServices {
 public:
  explicit ProfileServices(VeltrinHDAppDelegate& owner) : owner_(owner) {}

  bool showNotification(const std::string& message, platform::ui::View& host) override;
  void hideNotification(platform::ui::View& host) override;
  int theTheme() const override;
  platform::graphics::Color navBarTintColor() const override;
  platform::graphics::Color CellSep() const override;
  platform::graphics::Color tBackGround() const override;
  std::string CellBackGround() const override;
  platform::graphics::Color CellFontColor() const override;
  int rotateMode() const override;
  void setcurrentOrientation(int orientation) override;
  ImageStore& imageStore() override;
  std::optional<std::string> activeUsername() const override;
  DBHandlerUpdate& dbHandler() override;
  std::shared_ptr<UserAccount> storedAccount() override;
  int getCurrentOrientation() const override;
  int showNameOption() const override;

  Screen makeComposeView(const std::string& text) override;
  Screen makeDirectMessageComposer(const std::string& screenName) override;
  Screen makeSearchResults(const std::string& term) override;
  Screen makeMapView(const std::string& location, const std::string& user) override;
  Screen makeUserLists(const std::string& screenName, int type) override;
  Screen makeListMemberships(const std::string& screenName) override;
  Screen makeCreateList() override;
  Screen makeMyProfileLarge() override;
  std::shared_ptr<platform::ui::View> makePullRefreshHeader(const platform::ui::Rect& frame) override;
  void setPullHeaderState(platform::ui::View& header, int state) override;

 private:
  VeltrinHDAppDelegate& owner_;
  std::unique_ptr<DBHandlerUpdate> fallback_;
};

}  // namespace veltrin
