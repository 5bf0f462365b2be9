#include "Classes/shell/ScreenMakers.h"

#include "Classes/profiles/MyProfileLarge.h"
#include "Classes/profiles/ProfileLarge.h"
#include "Classes/services/InstaPaperViewController.h"
#include "Classes/services/MiddleImagePreviewer.h"
#include "Classes/services/ReadItLaterViewController.h"
#include "Classes/services/ReadLaterClientDelegate.h"
#include "Classes/services/ReadLaterSaving.h"
#include "Classes/services/WebViewController.h"
#include "Classes/shell/HomeTabScreen.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {
namespace {

// One read-later save as the shell's port sees it: the service's client reports back through it.
class ReadLaterClientPort : public ReadLaterPort,
                            public ReadLaterClientDelegate,
                            public std::enable_shared_from_this<ReadLaterClientPort> {
 public:
  ReadLaterClientPort(ReadLaterSaving::Service service, std::weak_ptr<ReadLaterPortDelegate> delegate)
      : service_(service), delegate_(std::move(delegate)) {}
  ~ReadLaterClientPort() override {
    if (save_.cancel) save_.cancel();
  }

  void saveLink(const std::string& link, const std::string& title) override {
    if (save_.cancel) save_.cancel();
    save_ = ReadLaterSaving::start(service_, weak_from_this(), link, title);
  }

  void instaPaperDidSucceed(const std::string& message) override { report(true, message); }
  void InstaPaperDidFail(const std::string& message) override { report(false, message); }
  void ReadItLaterDidSucceed(const std::string& message) override { report(true, message); }
  void ReadItLaterDidFail(const std::string& message) override { report(false, message); }

 private:
  void report(bool succeeded, const std::string& message) {
    save_ = {};
    auto delegate = delegate_.lock();
    if (!delegate) return;
    if (succeeded) {
      delegate->readLaterDidSucceed(*this, message);
    } else {
      delegate->readLaterDidFail(*this, message);
    }
  }

  ReadLaterSaving::Service service_;
  std::weak_ptr<ReadLaterPortDelegate> delegate_;
  ReadLaterSave save_;
};

}  // namespace

void installScreenMakers(ShellScreens& screens) {
  TimeLineView::registerInterfaceFile();
  screens.tabs[0] = [] { return std::make_shared<HomeTabScreen>(); };
  screens.webView = [](const std::string& url) -> ShellScreens::Screen {
    auto browser = std::make_shared<WebViewController>();
    browser->setUrl(url);
    return browser;
  };
  screens.middleImagePreviewer = [](const std::string& url) -> ShellScreens::Screen {
    auto viewer = std::make_shared<MiddleImagePreviewer>();
    viewer->setImageURL(url);
    return std::make_shared<platform::ui::NavigationController>(viewer);
  };
  screens.profileLarge = [](const std::string& screenName) -> ShellScreens::Screen {
    return ProfileLarge::createWithUserName(screenName);
  };
  screens.myProfileLarge = [](const std::shared_ptr<UserAccount>& account) -> ShellScreens::Screen {
    auto profile = MyProfileLarge::createWithUserObject(account);
    profile->setProfileWithUser();
    return profile;
  };
  screens.instaPaperLogin = [] { return std::make_shared<InstaPaperViewController>(); };
  screens.readItLaterLogin = [] { return std::make_shared<ReadItLaterViewController>(); };
  screens.instaPaperClient = [](std::weak_ptr<ReadLaterPortDelegate> delegate) -> std::shared_ptr<ReadLaterPort> {
    return std::make_shared<ReadLaterClientPort>(ReadLaterSaving::InstaPaper, std::move(delegate));
  };
  screens.readItLaterClient = [](std::weak_ptr<ReadLaterPortDelegate> delegate) -> std::shared_ptr<ReadLaterPort> {
    return std::make_shared<ReadLaterClientPort>(ReadLaterSaving::ReadItLater, std::move(delegate));
  };
}

}  // namespace veltrin
