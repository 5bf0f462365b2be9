#pragma once
// The form of the list editor and of the new-list screen: the name and description fields, the
// public/private choice and a button row; one request at a time, "name required!" for an empty name.
#include <memory>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "Classes/lists/ListTableScreen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextFieldDelegate.h"

namespace veltrin {

class ListFormScreen : public ListTableScreen, public platform::ui::TextFieldDelegate {
 public:
  ~ListFormScreen() override;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  // Pops the form; no control of the form sends it.
  void dismissError() { popScreen(); }
  // Close: while a save is out it waits for the answer under the form's notice, closing once it is saved
  // and staying, with the failure shown, if it fails.
  void dismissView() override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;

  int numberOfSections(platform::ui::TableView&) override { return 3; }
  int numberOfRows(platform::ui::TableView&, int section) override { return section == 0 ? 2 : 1; }
  double heightForRow(platform::ui::TableView&, const IndexPath& indexPath) override {
    return indexPath.section == 1 ? 30 : 44;
  }
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const IndexPath&) override;
  void didSelectRow(platform::ui::TableView&, const IndexPath&) override;

  // The form's fields (made when their rows are first drawn).
  std::shared_ptr<platform::ui::TextField> nameField, descriptionField;
  std::shared_ptr<platform::ui::SegmentedControl> modeControl;
  std::shared_ptr<TwitterClient> twitterClient;

 protected:
  BarsOnShow barsOnShow() const override { return BarsOnShow::DarkToolbar; }
  // Grouped: the gap between the sections takes what the fields' frames hang below their rows.
  platform::ui::TableView::Style tableStyle() const override { return platform::ui::TableView::Style::Grouped; }
  struct Form {
    std::string name, description, mode;
  };
  virtual std::string screenTitle() const = 0;
  virtual std::string buttonTitle() const = 0;
  virtual platform::graphics::Color buttonColor() const { return blueGrey(); }
  // Fills the fields when their rows are configured; the new-list form leaves them as typed.
  virtual void fill() {}
  // Sends the form; called only with a name of at least one character.
  virtual void submit(const Form& form) = 0;
  // The service answered the save with the list's dictionary.
  virtual void saved(const platform::foundation::Value& list) = 0;
  void listSaved(TwitterClient& client, TwitterClient::Result result);

 private:
  void resignFields();

  bool closesWithAnswer_ = false;
};

}  // namespace veltrin
