/*
 * Sends the filled-in form as a new list of the active user, shows a notice meanwhile, and leaves
 * the screen once the list is saved.
 */
#include "Classes/lists/CreateListViewController.h"

#include "platform/ui/NavigationController.h"

namespace veltrin {

void CreateListViewController::submit(const Form& form) {
  twitterClient = TwitterClient::create(selfAs<CreateListViewController>(), &CreateListViewController::listSaved);
  twitterClient->createList(app().activeUsername(), form.name, form.description, form.mode);
  showNotice("Creating List...");
}

void CreateListViewController::saved(const platform::foundation::Value&) {
  // Outside a navigation controller there is nothing to pop, and the screen stays.
  if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace veltrin
