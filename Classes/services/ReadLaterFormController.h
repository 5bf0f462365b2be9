#pragma once
// What the two read-later login forms share: a two-row table with the user name and the password, a
// check of the login with the service, the login stored on success and the form closed a second after
// the service's message; an empty login clears the stored one. The views come from the interface file
// named after the form, which also connects the cancel and save buttons.
#include <memory>
#include <string>

#include "ReadLaterClientDelegate.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class ActivityIndicator;
class BarButtonItem;
class NavigationBar;
class TableView;
class TextField;
class View;
}  // namespace platform::ui

namespace veltrin {

class ServiceConnection;

class ReadLaterFormController : public platform::ui::ViewController,
                                public platform::ui::TableViewDelegate,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TextFieldDelegate,
                                public ReadLaterClientDelegate {
 public:
  // The user name field's text colour.
  static platform::graphics::Color fieldColor() { return platform::graphics::Color::fromRGBA(0.32156, 0.4, 0.5686, 1.0); }

  ~ReadLaterFormController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidUnload() override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;

  void verifyAccount();
  void dismissView();
  void dismissError();
  void dismissErrorSuccess();
  void showAlert(const std::string& text);
  void dismissAlert();

  int numberOfSections(platform::ui::TableView& table) override;
  int numberOfRows(platform::ui::TableView& table, int section) override;
  std::optional<std::string> titleForFooter(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                          const platform::ui::IndexPath& indexPath) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;

  // Outlets, connected by the interface file.
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<platform::ui::ActivityIndicator> checkingAccount;
  std::shared_ptr<platform::ui::View> dimmedBackground;
  std::shared_ptr<platform::ui::BarButtonItem> cancel;
  std::shared_ptr<platform::ui::BarButtonItem> save;
  std::shared_ptr<platform::ui::NavigationBar> navBar;
  // Made by the rows' cells; owned by their content views.
  std::weak_ptr<platform::ui::TextField> usernameValue;
  std::weak_ptr<platform::ui::TextField> passwordValue;

  // The client of a check in flight, if any.
  const std::shared_ptr<ServiceConnection>& client() const { return client_; }

 protected:
  struct Texts {
    const char* loginKey;
    const char* passwordKey;
    const char* footerQuestion;
    std::string signUpAddress;
    const char* usernamePlaceholder;  // none for nullptr
    const char* passwordPlaceholder;
    bool needsPassword;               // an empty password clears the login too
    bool synchronizeBeforeFilling;
  };

  explicit ReadLaterFormController(std::string interfaceFileName);
  virtual Texts texts() const = 0;
  // Starts the check with a new client whose delegate is the form.
  virtual std::shared_ptr<ServiceConnection> startCheck(const std::string& username, const std::string& password) = 0;
  void succeed(const std::string& message);
  void fail(const std::string& message);

 private:
  std::shared_ptr<platform::ui::TextField> field(int tag);
  void showNotice(const std::string& message);
  void hideNotice();
  void after(double seconds, void (ReadLaterFormController::*method)());

  std::shared_ptr<ServiceConnection> client_;
  std::vector<platform::foundation::RunLoop::TaskId> timers_;
};

}  // namespace veltrin
