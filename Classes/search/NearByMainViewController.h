/*
 * Declares one controller that takes five delegate and data source roles, so callbacks from the
 * map, the table, the location manager and the navigation controller all reach the same object and
 * work on the same fields. Locations and search replies arrive at times of their own; what has to
 * last between them, such as the tweets, the best location, the flags and the timers, sits in
 * members. The table's questions are answered in place, and the static text helpers stand apart
 * from the instance's state.
 */
#pragma once
// The tweets posted within 2 km of the device, as pins on a map, one per author: the first good fix
// (accuracy 150 m or better, within 10 s) starts a search, moving the map searches around its new centre,
// and a pin's callout opens the tweet. A "Map"/"List" control switches halves; the list has no rows.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/api/TwitterClient.h"
#include "Classes/store/NearByStatus.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/LocationManager.h"
#include "platform/ui/LocationManagerDelegate.h"
#include "platform/ui/MapView.h"
#include "platform/ui/MapViewDelegate.h"
#include "platform/ui/NavigationControllerDelegate.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class NearByMainViewController : public platform::ui::ViewController,
                                 public platform::ui::MapViewDelegate,
                                 public platform::ui::TableViewDataSource,
                                 public platform::ui::TableViewDelegate,
                                 public platform::ui::LocationManagerDelegate,
                                 public platform::ui::NavigationControllerDelegate {
 public:
  static constexpr double kTimeout = 10.0;
  // Metres of possible error, so a smaller number is a better fix: 150 is still within the limit,
  // 151 is not.
  static constexpr double kWorstAccuracy = 150;
  static constexpr double kSpan = 0.02;

  // Static, so it can run before the first instance exists; the two pickers in this folder call
  // theirs ahead of construction for the same reason.
  static void registerInterfaceFile();
  NearByMainViewController();
  ~NearByMainViewController() override;
  void buildInterface();

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void getLocation();
  // The old location can be empty and has to be tested before it is read.
  void locationManagerDidUpdateToLocation(platform::ui::LocationManager&, const platform::ui::Location& newLocation,
                                          const std::optional<platform::ui::Location>& oldLocation) override;
  void locationManagerDidFailWithError(platform::ui::LocationManager&, const platform::foundation::Error& error) override;
  void stopUpdatingLocation(const std::string& reason);
  void doSearchWithLocation(const std::string& location);
  // Has the member-function form that TwitterClient::create takes as a reply handler. The result
  // can be empty after a failed request, so it needs a test before it is dereferenced.
  void timelineDidReceive(TwitterClient& client, TwitterClient::Result result);
  void switchMapList(int segment);
  void dismissError();
  // The toolbar's items: the Map/List control between two flexible spaces.
  void navigationControllerWillShow();
  // As a navigation controller's delegate: both bars shown (animated) and tinted, and the toolbar's items.
  void navigationControllerWillShowViewController(platform::ui::NavigationController& navigation,
                                                  platform::ui::ViewController& shown, bool animated) override;
  static std::string getPostedTime(std::string_view time);
  static std::string locationText(platform::ui::Coordinate coordinate);

  void mapViewDidFinishLoadingMap(platform::ui::MapView&) override;
  void mapViewRegionDidChangeAnimated(platform::ui::MapView&, bool animated) override;
  std::shared_ptr<platform::ui::AnnotationView> mapViewViewForAnnotation(
      platform::ui::MapView& map, const std::shared_ptr<platform::ui::Annotation>& annotation) override;
  void mapViewAnnotationViewCalloutAccessoryControlTapped(platform::ui::MapView&, platform::ui::AnnotationView& view,
                                                          platform::ui::View& control) override;
  void mapViewDidAddAnnotationViews(platform::ui::MapView&,
                                    const std::vector<std::shared_ptr<platform::ui::AnnotationView>>& views) override;

  int numberOfRows(platform::ui::TableView&, int) override { return 0; }
  // A null cell is acceptable just because numberOfRows answers 0 and no row is ever asked for;
  // raising that count means building cells here too.
  std::shared_ptr<platform::ui::TableViewCell> cellForRow(platform::ui::TableView&, const platform::ui::IndexPath&) override {
    return nullptr;
  }
  double heightForRow(platform::ui::TableView&, const platform::ui::IndexPath& indexPath) override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void didRotateFromInterfaceOrientation(int) override;
  void didReceiveMemoryWarning() override;
  // Lets go of the table, the two containers and the map.
  void viewDidUnload() override;

  std::vector<std::shared_ptr<NearByStatus>> theTweets;
  // Both are plain views that serve as containers: the map itself is the field map further down,
  // and the table is tableView.
  std::shared_ptr<platform::ui::View> mapView, listView;
  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<TwitterClient> twitterClient;
  std::shared_ptr<platform::ui::ActivityIndicator> loading;
  platform::ui::Coordinate currentCenter;
  std::shared_ptr<platform::ui::MapView> map;
  // One value per key: an assignment under a key that is already there replaces the earlier text.
  std::map<std::string, std::string> annotations;
  // Holds the same kind of shared pointer as theTweets, so a tweet can stand in both without a
  // copy, and dropping it from one leaves it alive in the other.
  std::map<std::string, std::shared_ptr<NearByStatus>> statusIDs;
  bool changedRegion = false, loaded = false, isFirstTime = true, shouldLoad = true;
  std::shared_ptr<platform::ui::LocationManager> locationManager;
  // Empty while no location is held, which keeps "no fix yet" apart from a real coordinate of 0,
  // 0.
  std::optional<platform::ui::Location> bestEffortAtLocation;
  std::shared_ptr<platform::ui::SegmentedControl> segments;
  std::shared_ptr<platform::foundation::Timer> timeoutTimer, errorTimer;

 private:
  // Needs a shared_ptr that already owns the controller, so it is no use in the constructor.
  std::shared_ptr<NearByMainViewController> self() { return sharedAs<NearByMainViewController>(); }
  void showNotice(const std::string& text);
};

}  // namespace veltrin
