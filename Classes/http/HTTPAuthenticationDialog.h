#pragma once
// The login form the request engine shows by itself when a server (401) or a proxy (407) asks for
// credentials and nothing else supplies them: a user name, a password and, for NTLM, a domain. Login
// hands them to the request and sends it again; Cancel makes the request fail with "Authentication
// needed". One dialog is held at a time: each presentation replaces the one before.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ActionSheetDelegate.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace platform::ui {
class ActionSheet;
class BarButtonItem;
class TableView;
class TextField;
}  // namespace platform::ui

namespace veltrin {

class HTTPRequest;

class HTTPAuthenticationDialog : public platform::ui::ActionSheetDelegate,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ui::TableViewDataSource,
                                 public std::enable_shared_from_this<HTTPAuthenticationDialog> {
 public:
  enum Type : int { ServerLogin = 0, ProxyLogin = 1 };

  // On the main thread: replaces the shared dialog with a new one for `request` and shows it.
  static void presentAuthenticationDialogForRequest(const std::shared_ptr<HTTPRequest>& request);
  static void presentProxyAuthenticationDialogForRequest(const std::shared_ptr<HTTPRequest>& request);
  // The dialog presented last (kept until the next presentation).
  static std::shared_ptr<HTTPAuthenticationDialog> sharedDialog();

  HTTPAuthenticationDialog() = default;
  ~HTTPAuthenticationDialog() override;

  void show();
  void loginWithCredentialsFromDialog(platform::ui::BarButtonItem& sender);
  void cancelAuthenticationFromDialog(platform::ui::BarButtonItem& sender);

  const std::shared_ptr<HTTPRequest>& request() const { return request_; }
  void setRequest(std::shared_ptr<HTTPRequest> request) { request_ = std::move(request); }
  const std::shared_ptr<platform::ui::ActionSheet>& loginDialog() const { return loginDialog_; }
  void setLoginDialog(std::shared_ptr<platform::ui::ActionSheet> sheet) { loginDialog_ = std::move(sheet); }
  int type() const { return type_; }
  void setType(int type) { type_ = type; }

  // The table's content.
  int numberOfSections(platform::ui::TableView& table) override;
  int numberOfRows(platform::ui::TableView& table, int section) override;
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView& table,
                                                          const platform::ui::IndexPath& indexPath) override;
  std::optional<std::string> titleForHeader(platform::ui::TableView& table, int section) override;
  std::optional<double> heightForHeader(platform::ui::TableView& table, int section) override;
  std::optional<std::string> titleForFooter(platform::ui::TableView& table, int section) override;
  std::optional<double> heightForFooter(platform::ui::TableView& table, int section) override;

 private:
  static void present(const std::shared_ptr<HTTPRequest>& request, Type type);
  bool usesNTLM() const;
  std::string scheme() const;
  // The text field of a section's row (made once, kept while the dialog lives).
  std::shared_ptr<platform::ui::TextField> fieldForSection(int section);

  std::shared_ptr<HTTPRequest> request_;
  std::shared_ptr<platform::ui::ActionSheet> loginDialog_;
  int type_ = ServerLogin;
  std::vector<std::shared_ptr<platform::ui::TextField>> fields_;
};

}  // namespace veltrin
