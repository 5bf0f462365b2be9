/*
 * Implements the service interface of the detail screens on top of the application delegate, so
 * that those screens depend on DetailAppServices and not on the delegate itself. Calls come in
 * through the base interface and are answered from owner_ or from the shell's screen factory.
 */
#pragma once
// The application delegate as the tweet, message and conversation screens see it: settings, the Messages
// tab's badge, the notice panel, the cache, conversation deletion and the screens they open.
#include "Classes/detail/DetailAppServices.h"

namespace veltrin {

// A forward declaration is enough, since this header only holds a reference; code that calls the
// delegate needs its full header.
class VeltrinHDAppDelegate;

class DetailServices : public DetailAppServices {
 public:
  // Stores the reference without calling the delegate.
  explicit DetailServices(VeltrinHDAppDelegate& owner) : owner_(owner) {}

  int showNameOption() const override;
  int badges() const override;
  void setMessagesBadge(const std::optional<std::string>& text) override;
  bool showNotice(platform::ui::View& over, const std::string& text) override;
  void hideNotice(platform::ui::View& over) override;
  DBHandlerUpdate* dbHandler() override;
  // An empty done is accepted; the outcome is then not reported.
  void deleteConversation(const std::vector<Value>& entries, DeletionDone done) override;
  void homeStatusDeleted(std::uint64_t statusID) override;
  void presentModal(platform::ui::ViewController& from, std::shared_ptr<platform::ui::ViewController> screen) override;
  Screen makeComposer() override;
  Screen makeDirectMessageComposer(const std::string& screenName, std::function<void()> refreshContent) override;
  Screen makeStatusComposer(const std::shared_ptr<StatusRecord>& status, ComposeMode mode) override;
  Screen makeProfile(const std::string& screenName) override;
  Screen makeProfileOfUser(const std::shared_ptr<UserAccount>& user, std::weak_ptr<void> opener) override;
  Screen makeSearchResults(const std::string& term) override;
  Screen makeMap(const std::string& location) override;
  void translate(const std::string& text, const std::string& language, TranslationDone done) override;
  int readLaterMenu() const override;
  int rotateMode() const override;
  void setcurrentOrientation(int orientation) override;
  std::optional<platform::graphics::Color> navBarTintColor() const override;

 private:
  // Not owned: the delegate must outlive this object, and the reference cannot be pointed at
  // another one later.
  VeltrinHDAppDelegate& owner_;
};

}  // namespace veltrin
