/*
 * Finds the device's position, searches for tweets around it and shows them as map pins or as a
 * list. A usable fix moves the map, starts a search and ends the locating, which a timer also
 * limits; moving the map later starts a search at its new centre. Answers are merged into
 * theTweets, statusIDs and annotations, which both displays draw on and which must be emptied
 * together. Map and list are two root views that switchMapList exchanges, and going back to the
 * map empties everything and locates again.
 */
#include "Classes/search/NearByMainViewController.h"

#include <algorithm>
#include <cmath>

#include "Classes/api/StringUtils.h"
#include "Classes/detail/FirstLastExampleTableViewCell.h"
#include "Classes/search/MyAnnotation.h"
#include "Classes/search/MyAnnotationView.h"
#include "Classes/search/NearbyResult.h"
#include "Classes/search/SearchAgeText.h"
#include "Classes/search/SearchAppServices.h"
#include "Classes/search/SearchPaging.h"
#include "Classes/search/SearchPosition.h"
#include "Classes/store/RelativeAge.h"
#include "Classes/store/UnheldImages.h"
#include "Classes/timeline/ScreenInterfaceFile.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "Classes/views/BundleImages.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/StringDrawing.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::foundation::Value;

void NearByMainViewController::registerInterfaceFile() {
  ScreenInterfaceFile::registerBuilder<NearByMainViewController>("NearByMainViewController");
}

NearByMainViewController::NearByMainViewController() : ViewController("NearByMainViewController") {
  // The name given to the base class needs an interface file behind it before the view loads, so
  // one is registered here if none exists yet.
  if (!ui::InterfaceFile::exists("NearByMainViewController")) registerInterfaceFile();
}

// Stops whatever could still run without the screen. The members are tested first because a screen
// whose view was not loaded has no location manager, map or timers.
NearByMainViewController::~NearByMainViewController() {
  if (twitterClient) twitterClient->cancel();
  if (timeoutTimer) timeoutTimer->invalidate();
  if (errorTimer) errorTimer->invalidate();
  if (locationManager) {
    locationManager->stopUpdatingLocation();
    locationManager->setDelegate({});
  }
  if (map) map->setDelegate({});
}

// Builds two separate roots of the same size, one holding the map and one the table. The map's
// root becomes the screen's view; the list's root waits outside it until switchMapList puts it in.
void NearByMainViewController::buildInterface() {
  mapView = std::make_shared<ui::View>(ui::Rect(0, 0, 540, 576));
  listView = std::make_shared<ui::View>(ui::Rect(0, 0, 540, 576));
  map = std::make_shared<ui::MapView>(ui::Rect(0, 0, 540, 576));
  map->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  mapView->addSubview(map);
  tableView = std::make_shared<ui::TableView>(ui::Rect(0, 0, 540, 576));
  tableView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  listView->addSubview(tableView);
  setView(mapView);
  map->setDelegate(std::weak_ptr<ui::MapViewDelegate>(self()));
}

// Needs the views from buildInterface. It puts the data and the flags back to their starting
// state, so a view loaded again after an unload locates and searches from the beginning.
void NearByMainViewController::viewDidLoad() {
  setTitle("Nearby Tweets");
  locationManager = std::make_shared<ui::LocationManager>();
  locationManager->setDelegate(std::weak_ptr<ui::LocationManagerDelegate>(self()));
  locationManager->setDesiredAccuracy(ui::LocationManager::kAccuracyBest);
  theTweets.clear();
  annotations.clear();
  statusIDs.clear();
  for (const auto& v : {view(), mapView, listView}) v->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  if (auto* app = timelineShell()) tableView->setSeparatorColor(app->CellSep());
  if (auto* search = SearchAppServices::getDelegate()) tableView->setBackgroundColor(search->tBackGround());
  // The table stays unconnected while the map is shown; switchMapList connects it when the list is
  // chosen.
  tableView->setDataSource({});
  tableView->setDelegate({});
  loading = std::make_shared<ui::ActivityIndicator>(ui::Rect(0, 0, 20, 20), ui::ActivityIndicator::White);
  loading->setHidesWhenStopped(true);
  loading->stopAnimating();
  navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withCustomView(loading));
  // With loaded false the next viewDidAppear starts locating, and isFirstTime keeps the map's
  // opening movements from counting as a change of region.
  changedRegion = loaded = false;
  isFirstTime = shouldLoad = true;
}

void NearByMainViewController::viewDidAppear(bool) {
  // Coming back from another screen leaves the map and the tweets as they were.
  if (loaded) return;
  loaded = true;
  getLocation();
}

void NearByMainViewController::showNotice(const std::string& text) {
  if (auto* app = timelineShell()) app->showNotification(text, *view());
}

void NearByMainViewController::getLocation() {
  if (auto* app = timelineShell()) app->showNotification("Locating...", *mapView);
  // stopUpdatingLocation takes the delegate away, so each new round has to set it again.
  locationManager->setDelegate(std::weak_ptr<ui::LocationManagerDelegate>(self()));
  locationManager->startUpdatingLocation();
  // A timer left from an earlier round would cut this one short.
  if (timeoutTimer) timeoutTimer->invalidate();
  std::weak_ptr<NearByMainViewController> weak = self();
  timeoutTimer = platform::foundation::Timer::schedule(kTimeout, false, [weak](platform::foundation::Timer&) {
    if (auto screen = weak.lock()) screen->stopUpdatingLocation("Location Timed Out");
  });
}

std::string NearByMainViewController::locationText(ui::Coordinate c) {
  namespace text = platform::foundation::text;
  return text::fromDouble(c.latitude) + "," + text::fromDouble(c.longitude);
}

void NearByMainViewController::locationManagerDidUpdateToLocation(ui::LocationManager&, const ui::Location& fix,
                                                                  const std::optional<ui::Location>&) {
  const double accuracy = fix.horizontalAccuracy;
  // Written as a negated range so that a NaN accuracy is refused as well as a negative or too
  // large one.
  if (!(accuracy >= 0 && accuracy <= kWorstAccuracy)) return;
  if (!std::isfinite(fix.coordinate.latitude) || !std::isfinite(fix.coordinate.longitude)) return;
  // A fix less accurate than the best so far is ignored: after one of 50 m, 80 m is dropped, while
  // 50 m or 10 m is taken.
  if (bestEffortAtLocation && bestEffortAtLocation->horizontalAccuracy < accuracy) return;
  bestEffortAtLocation = fix;
  // The cast cuts off the fraction, so a position within one degree of (0, 0) on both axes counts
  // as no position: 0.7 and -0.9 both become 0. With 0.7 and 12.3 the second stays 12 and the fix
  // is used.
  if (static_cast<long long>(fix.coordinate.latitude) == 0 && static_cast<long long>(fix.coordinate.longitude) == 0) {
    showNotice("Location Error");
    if (errorTimer) errorTimer->invalidate();
    // The timer holds the screen weakly, so a pending notice does not keep a closed screen alive.
    std::weak_ptr<NearByMainViewController> weak = self();
    errorTimer = platform::foundation::Timer::schedule(1.0, false, [weak](platform::foundation::Timer&) {
      if (auto screen = weak.lock()) screen->dismissError();
    });
    return;
  }
  if (map) map->setRegion(ui::CoordinateRegion{fix.coordinate, ui::CoordinateSpan{kSpan, kSpan}}, true);
  if (auto* app = timelineShell()) app->hideNotification(*view());
  if (shouldLoad) doSearchWithLocation(locationText(fix.coordinate));
  // The first fix that gets this far ends the locating; the timeout is then cancelled, as there is
  // nothing left for it to stop.
  stopUpdatingLocation("Acquired Location");
  if (timeoutTimer) timeoutTimer->invalidate();
  timeoutTimer.reset();
}

void NearByMainViewController::locationManagerDidFailWithError(ui::LocationManager&, const platform::foundation::Error& error) {
  // This error means no position could be had just yet, and the manager goes on trying. The
  // timeout still limits the wait.
  if (error.code == ui::LocationManager::LocationUnknown) return;
  stopUpdatingLocation("Location Error");
}

void NearByMainViewController::stopUpdatingLocation(const std::string&) {
  locationManager->stopUpdatingLocation();
  // Without a delegate, a fix already on its way cannot start another search.
  locationManager->setDelegate({});
  if (auto* app = timelineShell()) {
    // The locating notice sits on mapView and other notices on the current view, which may be
    // listView, so both are cleared.
    app->hideNotification(*view());
    app->hideNotification(*mapView);
  }
}

void NearByMainViewController::doSearchWithLocation(const std::string& location) {
  // One search runs at a time. A place asked for meanwhile is dropped, not queued.
  if (twitterClient) return;
  loading->startAnimating();
  twitterClient = TwitterClient::create(self(), &NearByMainViewController::timelineDidReceive);
  twitterClient->searchNearBy(location);
}

void NearByMainViewController::dismissError() {
  if (auto* app = timelineShell()) app->hideNotification(*view());
}

void NearByMainViewController::timelineDidReceive(TwitterClient& client, TwitterClient::Result result) {
  // Released before any check, because doSearchWithLocation refuses to start while this pointer is
  // set; a failed search must not block the next. client is still read below, so the caller has to
  // keep it alive.
  twitterClient.reset();
  loading->stopAnimating();
  if (client.hasError()) {
    showNotice(SearchPaging::failureText(client.statusCode(), client.errorDetail()));
    if (errorTimer) errorTimer->invalidate();
    std::weak_ptr<NearByMainViewController> weak = self();
    errorTimer = platform::foundation::Timer::schedule(1.0, false, [weak](platform::foundation::Timer&) {
      if (auto screen = weak.lock()) screen->dismissError();
    });
    return;
  }
  if (!result || !result->isDictionary()) return;
  const Value& results = (*result)["results"];
  if (!results.isArray() || results.asArray()->empty()) return;
  std::vector<std::shared_ptr<ui::Annotation>> pins;
  // Results are added to those of earlier searches. An element that is not a dictionary is skipped
  // without losing the others.
  for (const Value& element : *results.asArray()) {
    if (!element.isDictionary()) continue;
    auto status = std::make_shared<NearByStatus>(element);
    const std::string id = std::to_string(status->ID());
    // Searches around nearby places can return the same tweet twice, and its ID keeps it to one
    // row. The pin is decided separately below, so a known tweet still goes through those checks.
    if (!statusIDs.count(id)) {
      theTweets.push_back(status);
      statusIDs[id] = status;
    }
    const std::string author = status->screenname().text();
    // An author gets one pin, from the first tweet with a readable position. If the first tweet
    // has none, the author is not recorded, and a second tweet can still supply the pin.
    if (annotations.count(author) || !status->geoEnabled()) continue;
    auto place = SearchPosition::read(status->lat().text(), status->longt().text());
    if (!place) continue;
    auto pin = std::make_shared<MyAnnotation>();
    pin->setTitle(author);
    pin->setSubtitle(status->tweetText().text());
    pin->setItem(status);
    pin->setCoordinate({place->latitude, place->longitude});
    pins.push_back(pin);
    annotations[author] = id;
  }
  // a goes before b when b compares lower, so the list runs from highest to lowest in the order of
  // compare. The sort is stable, so equal tweets keep their order of arrival.
  std::stable_sort(theTweets.begin(), theTweets.end(),
                   [](const auto& a, const auto& b) { return b->compare(*a) < 0; });
  // A memory warning may have taken the view meanwhile; its next load locates and searches afresh.
  if (!isViewLoaded()) return;
  if (!pins.empty()) map->addAnnotations(pins);
  tableView->reloadData();
}

void NearByMainViewController::switchMapList(int segment) {
  if (segment == 0) {
    // The three are emptied together: an ID left behind would keep its tweet out of the new list,
    // and an author left behind would get no pin.
    theTweets.clear();
    annotations.clear();
    statusIDs.clear();
    // Disconnected so that the table asks for no rows while it is off the screen and its tweets
    // are gone.
    tableView->setDelegate({});
    tableView->setDataSource({});
    // A copy is passed, because the map's own list shrinks during the removal.
    map->removeAnnotations(std::vector<std::shared_ptr<ui::Annotation>>(map->annotations()));
    setView(mapView);
    shouldLoad = true;
    getLocation();
  } else if (segment == 1) {
    setView(listView);
    tableView->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self()));
    tableView->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self()));
    // Reloads after the data source is set, so tweets that arrived while the map was shown appear
    // now.
    tableView->reloadData();
  }
}

void NearByMainViewController::navigationControllerWillShow() {
  segments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"Map", "List"});
  auto* app = timelineShell();
  const double toolbarHeight = 44;
  // The control is 44 - 12 = 32 high when the current orientation is 0, and 44 - 5 = 39 otherwise
  // or without an app object.
  const double height = toolbarHeight - (app && app->getCurrentOrientation() == 0 ? 12 : 5);
  segments->setFrame(ui::Rect(0, 0, 200, height));
  segments->setSelectedSegmentIndex(0);
  segments->setSegmentedControlStyle(ui::SegmentedControl::Bar);
  if (app) segments->setTintColor(app->navBarTintColor());
  std::weak_ptr<NearByMainViewController> weak = self();
  segments->addTarget(std::weak_ptr<void>(self()),
                      [weak](ui::Control& control) {
                        auto screen = weak.lock();
                        // The handler receives the base Control type, so the cast is needed to
                        // read the chosen segment.
                        auto* chooser = dynamic_cast<ui::SegmentedControl*>(&control);
                        if (screen && chooser) screen->switchMapList(chooser->selectedSegmentIndex());
                      },
                      ui::Control::ValueChanged);
  auto space = [] { return ui::BarButtonItem::withSystemItem(ui::BarButtonItem::SystemItem::FlexibleSpace); };
  // Equal flexible spaces on both sides keep the control in the middle of the toolbar.
  setToolbarItems({space(), ui::BarButtonItem::withCustomView(segments), space()});
}

// Both bars are shown again here, since the screen before may have hidden them and the Map and
// List control sits in the toolbar.
void NearByMainViewController::navigationControllerWillShowViewController(ui::NavigationController& navigation,
                                                                        ui::ViewController&, bool) {
  navigation.setToolbarHidden(false, true);
  navigation.setNavigationBarHidden(false, true);
  if (auto* app = timelineShell()) {
    navigation.toolbar()->setTintColor(app->navBarTintColor());
    navigation.navigationBar()->setTintColor(app->navBarTintColor());
  }
  navigationControllerWillShow();
}

void NearByMainViewController::mapViewRegionDidChangeAnimated(ui::MapView&, bool) {
  // Marks the movement without searching; the search waits for mapViewDidFinishLoadingMap.
  // Movements before the map's first complete load are not counted.
  if (!isFirstTime) changedRegion = true;
}

// Several movements before the map finishes loading lead to one search, at the centre where it
// came to rest. Clearing changedRegion keeps later loads without a movement from searching again.
void NearByMainViewController::mapViewDidFinishLoadingMap(ui::MapView& mapShown) {
  if (changedRegion) {
    currentCenter = mapShown.centerCoordinate();
    doSearchWithLocation(locationText(currentCenter));
    changedRegion = false;
  }
  isFirstTime = false;
}

std::shared_ptr<ui::AnnotationView> NearByMainViewController::mapViewViewForAnnotation(
    ui::MapView& mapShown, const std::shared_ptr<ui::Annotation>& annotation) {
  // The user's own position gets no tweet bubble; null leaves its drawing to the map.
  if (annotation == mapShown.userLocation()) return nullptr;
  std::shared_ptr<ui::AnnotationView> pin = mapShown.dequeueReusableAnnotationViewWithIdentifier("zenpin");
  if (pin)
    pin->setAnnotation(annotation);
  else
    pin = std::make_shared<MyAnnotationView>(annotation, "zenpin");
  // The image and callout settings are applied to new and reused views alike.
  pin->setImage(BundleImages::named("mapBubble.png"));
  pin->setRightCalloutAccessoryView(ui::Button::buttonWithType(ui::Button::Type::DetailDisclosure));
  pin->setCanShowCallout(true);
  return pin;
}

void NearByMainViewController::mapViewAnnotationViewCalloutAccessoryControlTapped(ui::MapView&, ui::AnnotationView& view,
                                                                                 ui::View&) {
  auto pin = std::dynamic_pointer_cast<MyAnnotation>(view.annotation());
  // An annotation of another type, or one without a tweet, has nothing to open.
  if (!pin || !pin->item()) return;
  if (auto* search = SearchAppServices::getDelegate())
    search->openSearchResult(*this, std::make_shared<NearbyResult>(pin->item()));
}

void NearByMainViewController::mapViewDidAddAnnotationViews(ui::MapView&,
                                                             const std::vector<std::shared_ptr<ui::AnnotationView>>& views) {
  // The starting state is set outside the animation block, so the block has something to animate
  // from: pins grow from a tenth of their size and from transparent to full in 0.4 seconds.
  for (const auto& pin : views) {
    pin->setAlpha(0);
    pin->setTransform(platform::graphics::AffineTransform::makeScale(0.1, 0.1));
  }
  // The block holds its own copy of the vector, which keeps the views alive until it has run.
  ui::View::animate(0.4, 0, ui::View::AnimationCurve::EaseIn, [views] {
    for (const auto& pin : views) {
      pin->setAlpha(1);
      pin->setTransform(platform::graphics::AffineTransform::makeScale(1, 1));
    }
  });
}

double NearByMainViewController::heightForRow(ui::TableView& table, const ui::IndexPath& indexPath) {
  // A row past the end of the list gets a fixed height, so an emptied list is not read out of
  // range.
  if (theTweets.empty() || indexPath.row >= static_cast<int>(theTweets.size())) return 57;
  // As high as the narrow lists' row draws the text.
  auto* app = timelineShell();
  return FirstLastExampleTableViewCell::rowHeight(theTweets[static_cast<std::size_t>(indexPath.row)]->tweetText().text(),
                                                  false, table.frame().size.width,
                                                  app && app->getCurrentOrientation() == 1);
}

// Divides the age in whole units and drops the remainder: 119 seconds is "1 min", 7300 seconds is
// "2 hrs" and 1209600 seconds is "2 wks". From 2419200 seconds, which is four weeks, the answer is
// "months" without a number.
std::string NearByMainViewController::getPostedTime(std::string_view time) {
  // A time that cannot be read is given exactly the four-week limit, so it falls through to
  // "months".
  const long long s = RelativeAge::ageOfSearchTime(time).value_or(2419200);
  auto unit = [](long long n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); };
  // A time ahead of the device's clock gives a negative age, which is shown as "0 secs".
  if (s < 60) return unit(s < 0 ? 0 : s, "sec", "secs");
  if (s < 3600) return unit(s / 60, "min", "mins");
  if (s < 86400) return unit(s / 3600, "hour", "hrs");
  if (s < 604800) return unit(s / 86400, "day", "days");
  if (s < 2419200) return unit(s / 604800, "week", "wks");
  return "months";
}

bool NearByMainViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  // Without an app object every orientation is accepted; with rotateMode 1, orientation 1 alone
  // is.
  auto* app = timelineShell();
  return !app || app->rotateMode() != 1 || orientation == 1;
}

void NearByMainViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  if (auto* app = timelineShell()) {
    if (orientation == 1 || orientation == 2) app->setOrientationFlag(0);
    if (orientation == 3 || orientation == 4) app->setOrientationFlag(1);
  }
  // Row heights depend on the width and the orientation, so the table is hidden until
  // didRotateFromInterfaceOrientation has measured them again.
  tableView->setHidden(true);
}

void NearByMainViewController::didRotateFromInterfaceOrientation(int) {
  // Reloaded while still hidden, so rows with the old heights do not show.
  tableView->reloadData();
  tableView->setHidden(false);
}

void NearByMainViewController::didReceiveMemoryWarning() {
  // The platform first: a screen out of the window loses its view, and the map and table with it.
  ViewController::didReceiveMemoryWarning();
  if (auto* app = timelineShell()) {
    UnheldImages::purge(app->imageStore());
  }
  annotations.clear();
  // The map and the table are tested because the base class may just have unloaded the view and
  // cleared both pointers.
  if (map) map->removeAnnotations(std::vector<std::shared_ptr<ui::Annotation>>(map->annotations()));
  theTweets.clear();
  statusIDs.clear();
  // Comes after the tweets are emptied, so a table still on screen drops its rows instead of
  // showing tweets that are gone.
  if (tableView) tableView->reloadData();
}

// These pointers would otherwise keep the unloaded views in memory. They stay null until
// buildInterface runs again, which is why timelineDidReceive checks isViewLoaded before it touches
// the map or the table.
void NearByMainViewController::viewDidUnload() {
  tableView.reset();
  mapView.reset();
  listView.reset();
  map.reset();
}

}  // namespace veltrin
