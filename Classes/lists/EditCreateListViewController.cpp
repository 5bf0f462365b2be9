#include "Classes/lists/EditCreateListViewController.h"

#include "Classes/lists/ListDetailsViewController.h"
#include "platform/ui/NavigationController.h"

namespace veltrin {

std::shared_ptr<EditCreateListViewController> EditCreateListViewController::initDetailsWithList(
    std::shared_ptr<ListItem> list, std::weak_ptr<ListDetailsViewController> delegate) {
  auto screen = std::make_shared<EditCreateListViewController>();
  screen->theList_ = std::move(list);
  screen->delegate = std::move(delegate);
  return screen;
}

void EditCreateListViewController::fill() {
  // Filled once: later redraws keep what the user typed. The name field shows the list's name, not its
  // slug: a save sends the field as the new name, and a slug sent back would rename "My List" to "my-list"
  // whenever only the description or the mode was changed.
  if (filled_) return;
  filled_ = true;
  const std::string name = theList_->name().text();
  nameField->setText(name.empty() ? theList_->slug().text() : name);
  descriptionField->setText(theList_->description().text());
  modeControl->setSelectedSegmentIndex(theList_->mode().text() == "public" ? 0 : 1);
}

void EditCreateListViewController::submit(const Form& form) {
  twitterClient = TwitterClient::create(selfAs<EditCreateListViewController>(), &EditCreateListViewController::listSaved);
  twitterClient->saveList(theList_->owner() ? theList_->owner()->username().text() : "", theList_->ID().longLongValue(),
                          form.name, form.description, form.mode);
  showNotice("Updating List...");
}

void EditCreateListViewController::saved(const platform::foundation::Value& list) {
  const ListItem answered(list);
  theList_->setName(answered.name());
  theList_->setSlug(answered.slug());
  theList_->setFullname(answered.fullname());
  theList_->setDescription(answered.description());
  theList_->setMode(answered.mode());
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
  if (auto details = delegate.lock()) details->setTheList(theList_);
}

}  // namespace veltrin
