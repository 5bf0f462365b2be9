#pragma once
// What the list screens share: a view that is one table (data source and delegate the screen), the
// rotation rules, the memory-warning purge of the shared image cache, and the notice panel with its
// 2.0 s alerts and 1.0 s errors.
#include <memory>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "Classes/lists/ListsAppServices.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class ListTableScreen : public platform::ui::ViewController,
                        public platform::ui::TableViewDataSource,
                        public platform::ui::TableViewDelegate,
                        public platform::ui::NavigationControllerDelegate {
 public:
  using IndexPath = platform::ui::IndexPath;

  std::shared_ptr<platform::ui::TableView> tableView;

  void loadView() override;
  void viewDidUnload() override { tableView.reset(); }
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didReceiveMemoryWarning() override;

  // The text in the notice panel over the view, hidden after 2.0 s.
  void showAlert(const std::string& text) { showFor(text, 2.0); }
  // The same for a failed load, hidden after 1.0 s.
  void showError(const std::string& text) { showFor(text, 1.0); }
  // The blue-grey of the list screens' labels.
  static platform::graphics::Color blueGrey() { return platform::graphics::Color::fromRGBA(0.32156, 0.4, 0.5686, 1); }
  // A bordered "Close" on the right of the navigation bar that dismisses the modal stack.
  void addCloseButton();
  virtual void dismissView();
  // Pops this screen off its navigation controller, animated.
  void popScreen();

  // As its navigation controller's delegate the screen takes the toolbar away and, as barsOnShow() says,
  // brings the navigation bar back, tinted in the dark theme.
  void navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                  platform::ui::ViewController& shown, bool animated) override;

 protected:
  enum class BarsOnShow {
    Untouched,             // the screen leaves the bars alone
    HideToolbar,           // the toolbar goes; the navigation bar stays as it is
    ThemedNavigationBar,   // the toolbar goes, the navigation bar shows; both tinted in the dark theme
    DarkToolbar,           // as ThemedNavigationBar, with the toolbar in the black style
  };
  // The style of the screen's table.
  virtual platform::ui::TableView::Style tableStyle() const { return platform::ui::TableView::Style::Plain; }
  virtual BarsOnShow barsOnShow() const { return BarsOnShow::Untouched; }
  // Presents a new-tweet composer over the navigation controller.
  void presentComposer();

  TimelineAppServices& app() const { return *TimelineAppServices::getDelegate(); }
  ListsAppServices& lists() const { return *ListsAppServices::getDelegate(); }
  // Nothing shows on a view a memory warning took: asking for it would load it again behind the screen
  // on top. A reply that finds no table keeps its rows in the lists, and the table shows them once the
  // view loads again.
  // The panel admits one notice at a time, so a result of this screen still up (a timed alert or error)
  // goes first, with the timer that would close it: else the new notice is dropped, or cut short by it.
  void showNotice(const std::string& text);
  void hideNotice() {
    if (isViewLoaded()) app().hideNotification(*view());
  }
  // The answer to a change of a list (saved or deleted): the notice goes and a refusal shows the service's
  // text; a confirmation drops the active user's cached lists. True for a confirmation.
  bool listChangeConfirmed(const TwitterClient& client, const TwitterClient::Result& result);
  template <typename T>
  std::shared_ptr<T> selfAs() {
    return std::static_pointer_cast<T>(shared_from_this());
  }

  std::shared_ptr<platform::foundation::Timer> noticeTimer_;

 private:
  void showFor(const std::string& text, double seconds);
};

}  // namespace veltrin
