/*
 * Builds a sheet with a table of text fields, and passes what the user types to the waiting
 * request. A static entry point creates the dialog, stores it in a shared slot and shows it; the
 * table then calls back for sections, cells, headers and footers. The authentication scheme, read
 * from the request on each call, decides whether a domain section appears. Both buttons end by
 * dismissing the sheet, and the login button also makes the request retry. The shared slot keeps
 * the dialog and its request alive until another one is presented.
 */
#include "HTTPAuthenticationDialog.h"

#include <mutex>

#include "HTTPRequest.h"
#include "platform/net/HTTPAuthentication.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace veltrin {

using namespace platform::ui;
using platform::net::HTTPAuthentication;

namespace {

// The lock covers the pointer alone, not the dialog's own fields.
struct Shared {
  std::mutex lock;
  std::shared_ptr<HTTPAuthenticationDialog> dialog;
};

Shared& shared() {
  static Shared state;
  return state;
}

// Indexed by section number; the login handler reads the fields in this same order.
const char* const kPlaceholders[] = {"User", "Password", "Domain"};

}  // namespace

HTTPAuthenticationDialog::~HTTPAuthenticationDialog() = default;

void HTTPAuthenticationDialog::presentAuthenticationDialogForRequest(const std::shared_ptr<HTTPRequest>& request) {
  present(request, ServerLogin);
}

void HTTPAuthenticationDialog::presentProxyAuthenticationDialogForRequest(const std::shared_ptr<HTTPRequest>& request) {
  present(request, ProxyLogin);
}

// The dialog must be owned by a shared_ptr, since show() calls shared_from_this(). It is shown
// after the lock is released, so code that runs during presentation can call sharedDialog()
// without deadlocking, and the local pointer keeps it alive even if it is replaced meanwhile.
void HTTPAuthenticationDialog::present(const std::shared_ptr<HTTPRequest>& request, Type type) {
  std::shared_ptr<HTTPAuthenticationDialog> dialog;
  {
    std::lock_guard lock(shared().lock);
    shared().dialog.reset();
    dialog = std::make_shared<HTTPAuthenticationDialog>();
    dialog->setRequest(request);
    dialog->setType(type);
    shared().dialog = dialog;
  }
  dialog->show();
}

std::shared_ptr<HTTPAuthenticationDialog> HTTPAuthenticationDialog::sharedDialog() {
  std::lock_guard lock(shared().lock);
  return shared().dialog;
}

// Returns an empty string without a request, which makes usesNTLM() false and leaves the form with
// two sections.
std::string HTTPAuthenticationDialog::scheme() const {
  if (!request_) return {};
  return type_ == ProxyLogin ? request_->proxyAuthenticationScheme() : request_->authenticationScheme();
}

bool HTTPAuthenticationDialog::usesNTLM() const { return scheme() == HTTPAuthentication::kSchemeNTLM; }

void HTTPAuthenticationDialog::show() {
  auto self = shared_from_this();
  auto sheet = std::make_shared<ActionSheet>();
  sheet->setActionSheetStyle(1);
  sheet->setDelegate(self);
  loginDialog_ = sheet;

  // The table starts at 80, below the title bar (30 high) and the button bar (50 high).
  auto table = std::make_shared<TableView>(Rect(0, 80, 320, 480), TableView::Style::Grouped);
  table->setDelegate(self);
  table->setDataSource(self);
  sheet->addSubview(table);

  auto windows = Application::shared().windows();
  sheet->showInView(windows.empty() ? nullptr : windows.front());
  // Set after showing, so this frame replaces whatever frame the presentation gave the sheet.
  sheet->setFrame(Rect(0, 0, 320, 480));

  auto titleBar = std::make_shared<Toolbar>(Rect(0, 0, 320, 30));
  auto title = std::make_shared<Label>(Rect(10, 0, 300, 30));
  title->setText(type_ == ProxyLogin ? "Login to this secure proxy server." : "Login to this secure server.");
  title->setTextColor(Color::black());
  title->setFont(Font::systemFont(13));
  title->setShadowColor(Color::fromWhite(1, 0.5));
  title->setShadowOffset(Size{0, 1});
  title->setBackgroundColor(Color());
  title->setOpaque(false);
  title->setTextAlignment(TextAlignment::Center);
  titleBar->addSubview(title);
  sheet->addSubview(titleBar);

  auto buttonBar = std::make_shared<Toolbar>(Rect(0, 30, 320, 50));
  auto cancel = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Cancel);
  cancel->setAction(self, &HTTPAuthenticationDialog::cancelAuthenticationFromDialog);
  // This item merely carries the host label in the middle of the bar: the custom view set below
  // takes its place, and it gets no action.
  auto hostItem = BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Cancel);
  auto host = std::make_shared<Label>(Rect(0, 0, 170, 50));
  if (request_) {
    auto target = request_->url();
    // A proxy login names the proxy rather than the requested server; a request without a URL
    // leaves the label empty.
    host->setText(type_ == ProxyLogin ? request_->proxyHost() : (target ? target->host() : std::string()));
  }
  host->setTextColor(Color::white());
  host->setFont(Font::boldSystemFont(22));
  host->setShadowColor(Color::fromWhite(0, 0.5));
  host->setShadowOffset(Size{0, -1});
  host->setBackgroundColor(Color());
  host->setOpaque(false);
  host->setTextAlignment(TextAlignment::Center);
  hostItem->setCustomView(host);
  auto login = BarButtonItem::withTitle("Login", BarButtonItem::Style::Done);
  login->setAction(self, &HTTPAuthenticationDialog::loginWithCredentialsFromDialog);
  buttonBar->setItems({cancel, hostItem, login});
  sheet->addSubview(buttonBar);

  table->reloadData();
  // Works even if the table has not asked for its cells yet, because fieldForSection makes the
  // field on demand.
  fieldForSection(0)->becomeFirstResponder();
}

// Creates every field up to the requested one, so that a field's position in the vector equals its
// section. Asking for section 2 first makes the user, password and domain fields in turn. Sections
// past the third reuse the last placeholder, which keeps the index inside the array.
std::shared_ptr<TextField> HTTPAuthenticationDialog::fieldForSection(int section) {
  while (static_cast<int>(fields_.size()) <= section) {
    int index = static_cast<int>(fields_.size());
    auto field = std::make_shared<TextField>(Rect(20, 12, 260, 25));
    field->traits().autocapitalizationType = 0;
    field->setPlaceholder(kPlaceholders[index < 3 ? index : 2]);
    if (index == 1) field->setSecureTextEntry(true);
    fields_.push_back(field);
  }
  return fields_[static_cast<std::size_t>(section)];
}

void HTTPAuthenticationDialog::loginWithCredentialsFromDialog(BarButtonItem&) {
  auto self = shared_from_this();  // the request may present a new dialog while it is told
  // Without a request there is nobody to receive the credentials, and the sheet stays up.
  if (!request_) return;
  std::string user = fieldForSection(0)->text();
  std::string password = fieldForSection(1)->text();
  if (type_ == ProxyLogin) {
    request_->setProxyUsername(user);
    request_->setProxyPassword(password);
  } else {
    request_->setUsername(user);
    request_->setPassword(password);
  }
  // The domain field is read only for NTLM; for other schemes it is neither created nor passed on.
  if (usesNTLM()) {
    std::string domain = fieldForSection(2)->text();
    if (type_ == ProxyLogin) {
      request_->setProxyDomain(domain);
    } else {
      request_->setDomain(domain);
    }
  }
  // The sheet is dismissed before the retry because a rejected login can present a fresh dialog,
  // which should not meet the old sheet still on screen.
  if (loginDialog_) loginDialog_->dismissWithClickedButtonIndex(1, true);
  request_->retryUsingSuppliedCredentials();
}

// The request is told before the sheet goes away; self keeps this object alive if that call leads
// to another presentation.
void HTTPAuthenticationDialog::cancelAuthenticationFromDialog(BarButtonItem&) {
  auto self = shared_from_this();
  if (request_) request_->cancelAuthentication();
  if (loginDialog_) loginDialog_->dismissWithClickedButtonIndex(0, true);
}

int HTTPAuthenticationDialog::numberOfSections(TableView&) { return usesNTLM() ? 3 : 2; }

int HTTPAuthenticationDialog::numberOfRows(TableView&, int) { return 1; }

// Each call makes a new cell but puts the section's existing field in it, so text already typed
// survives a table reload.
std::shared_ptr<TableViewCell> HTTPAuthenticationDialog::cellForRow(TableView&, const IndexPath& indexPath) {
  auto cell = std::make_shared<TableViewCell>(TableViewCell::Style::Default);
  cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
  cell->contentView()->addSubview(fieldForSection(indexPath.section));
  return cell;
}

// The realm heads the first section alone; the other sections return no title, and heightForHeader
// gives them no height.
std::optional<std::string> HTTPAuthenticationDialog::titleForHeader(TableView&, int section) {
  if (section != 0 || !request_) return std::nullopt;
  return request_->authenticationRealm();
}

std::optional<double> HTTPAuthenticationDialog::heightForHeader(TableView&, int section) {
  return section == 0 ? 30.0 : 0.0;
}

std::optional<std::string> HTTPAuthenticationDialog::titleForFooter(TableView& table, int section) {
  // The last section moves with the scheme: index 2 with NTLM, index 1 otherwise. The warning thus
  // stays at the bottom of the form.
  if (section != numberOfSections(table) - 1) return std::nullopt;
  // Basic sends the password readable unless the connection is encrypted; the proxies here are reached
  // over plain HTTP, so a proxy's Basic login always travels in the clear.
  bool clear = false;
  if (request_ && scheme() == HTTPAuthentication::kSchemeBasic) {
    auto target = request_->url();
    // A Basic login to an "https" server counts as encrypted, while a missing URL is treated as
    // unencrypted. For a proxy the target's scheme does not matter.
    clear = type_ == ProxyLogin || !target || target->scheme() != "https";
  }
  return std::string(clear ? "Password will be sent in the clear." : "Password will be sent securely.");
}

std::optional<double> HTTPAuthenticationDialog::heightForFooter(TableView& table, int section) {
  return section == numberOfSections(table) - 1 ? 30.0 : 0.0;
}

}  // namespace veltrin
