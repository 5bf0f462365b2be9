/*
 * Answers questions from public fields that the test sets beforehand, and writes what was asked
 * for into public vectors that the test reads afterwards. Notices pass through the inherited
 * recorder, which decides whether they are shown, and the screen makers share one private helper.
 * There is a single delegate slot, so a test keeps one instance alive around the code it runs.
 */
#pragma once
// A recording stand-in for the shell's side of ProfileAppServices: notices shown and hidden, the look,
// the orientation flag, a real database handler in the test's home, and every screen asked for (each a
// titled plain screen). Installs itself for its lifetime.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/profiles/ProfileAppServices.h"
#include "Classes/store/DBHandlerUpdate.h"
#include "platform/ui/ViewController.h"
#include "support/NoticePanelRecorder.h"

namespace veltrin::testing {

class FakeProfileApp : public ProfileAppServices, public NoticePanelRecorder {
 public:
  FakeProfileApp() { ProfileAppServices::setDelegate(this); }
  // Clears the slot whichever object is registered, so of two overlapping instances the first to
  // go also unregisters the other.
  ~FakeProfileApp() override { ProfileAppServices::setDelegate(nullptr); }
  // The delegate is this object's address, and a copy going away would clear it while the original
  // still lives.
  FakeProfileApp(const FakeProfileApp&) = delete;
  FakeProfileApp& operator=(const FakeProfileApp&) = delete;

  bool showNotification(const std::string& message, platform::ui::View& host) override {
    // A notice that is turned down is logged as well, and the caller gets false.
    const bool shown = putUpNotice(message, &host);
    events.push_back((shown ? "show " : "drop ") + message);
    return shown;
  }
  void hideNotification(platform::ui::View& host) override {
    events.push_back("hide");
    takeDownNotice(&host);
  }
  int theTheme() const override { return theme; }
  platform::graphics::Color navBarTintColor() const override { return platform::graphics::Color(0.1, 0.2, 0.3); }
  platform::graphics::Color CellSep() const override { return platform::graphics::Color::fromWhite(0.3); }
  platform::graphics::Color tBackGround() const override { return platform::graphics::Color::fromWhite(0.15); }
  std::string CellBackGround() const override { return theme == 1 ? "cellBack0.png" : "cellBackDark2.png"; }
  platform::graphics::Color CellFontColor() const override { return platform::graphics::Color::fromWhite(0.9); }
  int rotateMode() const override { return rotate; }
  void setcurrentOrientation(int orientation) override { orientations.push_back(orientation); }
  ImageStore& imageStore() override { return images; }
  std::optional<std::string> activeUsername() const override { return active; }
  std::shared_ptr<UserAccount> storedAccount() override { return stored; }
  // The last recorded orientation, or 0 before the first; a test can preset it by adding to
  // orientations.
  int getCurrentOrientation() const override { return orientations.empty() ? 0 : orientations.back(); }
  int showNameOption() const override { return nameOption; }
  DBHandlerUpdate& dbHandler() override {
    // Made on first use, so a test that never asks for it creates none; later calls return the
    // same object.
    if (!db) db = std::make_unique<DBHandlerUpdate>();
    return *db;
  }

  Screen makeComposeView(const std::string& text) override { return screen("compose " + text); }
  Screen makeDirectMessageComposer(const std::string& name) override { return screen("message " + name); }
  Screen makeSearchResults(const std::string& term) override { return screen("search " + term); }
  Screen makeMapView(const std::string& location, const std::string& user) override {
    return screen("map " + location + " " + user);
  }
  Screen makeUserLists(const std::string& name, int type) override {
    return screen("lists " + name + " " + std::to_string(type));
  }
  Screen makeListMemberships(const std::string& name) override { return screen("memberships " + name); }
  Screen makeMyProfileLarge() override { return screen("own profile"); }
  Screen makeCreateList() override { return screen("create list"); }

  // Only the state is kept, in call order; the view is ignored.
  void setPullHeaderState(platform::ui::View&, int state) override { pullStates.push_back(state); }

  std::vector<std::string> events;  // "show …", "drop …" (refused while one was up) and "hide", in order
  int theme = 0;
  int rotate = 0;
  int nameOption = 0;
  std::shared_ptr<UserAccount> stored;
  std::vector<int> orientations;
  ImageStore images;
  // Independent of stored: a test may give a name without an account, or the reverse.
  std::optional<std::string> active;
  std::unique_ptr<DBHandlerUpdate> db;
  std::vector<std::string> screensMade;
  std::vector<int> pullStates;

 private:
  // The title is both recorded and set on the screen, so a test can check either. For example,
  // makeUserLists("x", 2) gives "lists x 2".
  Screen screen(const std::string& title) {
    screensMade.push_back(title);
    auto made = std::make_shared<platform::ui::ViewController>();
    made->setTitle(title);
    return made;
  }
};

}  // namespace veltrin::testing
