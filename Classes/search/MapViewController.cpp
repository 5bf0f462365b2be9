/*
 * Turns a place text into a coordinate and shows it as a single pin on a map. The map is made at
 * the first appearance after a load, and viewDidAppear then sends theLocation through getAddress
 * to the geocoder. The answer comes back to didGetLocation, which checks it, keeps it as text in
 * Latitude and Longitude and moves the map. openMaps later builds its link from those two texts,
 * so it depends on an answer having been accepted first.
 */
#include "Classes/search/MapViewController.h"

#include <cmath>

#include "Classes/api/ServiceHosts.h"
#include "Classes/search/POI.h"
#include "Classes/store/NumberText.h"
#include "Classes/search/SearchPaging.h"
#include "Classes/store/UnheldImages.h"
#include "Classes/timeline/TimelineAppServices.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PinAnnotationView.h"
#include "platform/ui/StringTable.h"

namespace veltrin {

namespace ui = platform::ui;
using platform::foundation::Value;

namespace {
// A coordinate member that is a finite number within the limit, as its decimal text.
std::optional<std::string> coordinateText(const Value& value, double limit) {
  // A Bool is refused by its own test, so that a true in the answer cannot pass as the number 1.
  if (!value.isNumber() || value.type() == Value::Type::Bool) return std::nullopt;
  const double number = value.doubleValue();
  // NaN needs the isfinite test, because comparing it with the limit is false. With a limit of 90,
  // a value of 90 passes and 90.5 gives nullopt.
  if (!std::isfinite(number) || std::fabs(number) > limit) return std::nullopt;
  return numberText(value);
}
}  // namespace

MapViewController::MapViewController() : ViewController(std::string()) {}

// The client and the map are shared objects that others may hold longer than the screen, so both
// are cut loose before it goes.
MapViewController::~MapViewController() {
  if (twitterClient) twitterClient->cancel();
  if (myMapView) myMapView->setDelegate({});
}

void MapViewController::viewDidLoad() {
  // A newly loaded view starts without a map; the empty myMapView is what makes viewWillAppear
  // build one inside that view.
  if (myMapView) myMapView->setDelegate({});
  myMapView.reset();
  setTitle(ui::StringTable::localizedString("Location"));
  view()->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
  // The button's handler holds the screen weakly, so the button does not keep alive the screen
  // that shows it.
  std::weak_ptr<MapViewController> weak = sharedAs<MapViewController>();
  auto close = ui::BarButtonItem::withTitle("Close", ui::BarButtonItem::Style::Bordered);
  close->setAction(std::weak_ptr<void>(weak.lock()), [weak](ui::BarButtonItem&) {
    if (auto screen = weak.lock()) screen->dismissView();
  });
  navigationItem()->setRightBarButtonItem(close);
  setCancelItem(close);
  auto* app = timelineShell();
  if (auto* navigation = navigationController(); navigation && app && app->theTheme() == 0)
    navigation->navigationBar()->setTintColor(app->navBarTintColor());
}

void MapViewController::viewWillAppear(bool) {
  if (!myMapView) {
    myMapView = std::make_shared<ui::MapView>(view()->bounds());
    myMapView->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);
    view()->addSubview(myMapView);
    myMapView->setDelegate(std::weak_ptr<ui::MapViewDelegate>(sharedAs<MapViewController>()));
    myMapView->setShowsUserLocation(true);
    myMapView->setMapType(0);
  }
  // This notice stays up until didGetLocation or viewWillDisappear hides it.
  if (auto* app = timelineShell()) app->showNotification("Locating...", *view());
}

// theLocation has to be set before the screen appears, since it is read here.
void MapViewController::viewDidAppear(bool) { getAddress(theLocation); }

void MapViewController::viewWillDisappear(bool) {
  // A geocoding answer must not pin a place on a screen that has gone.
  if (twitterClient) twitterClient->cancel();
  twitterClient.reset();
  // didGetLocation normally hides the notice; a screen left before the answer has to do it itself.
  if (auto* app = timelineShell()) app->hideNotification(*view());
  if (myMapView) {
    myMapView->setShowsUserLocation(false);
    myMapView->setDelegate({});
  }
}

// Takes the place of the Close button that viewDidLoad put on the right.
void MapViewController::navigationControllerWillShow() {
  std::weak_ptr<MapViewController> weak = sharedAs<MapViewController>();
  auto maps = ui::BarButtonItem::withTitle(ui::StringTable::localizedString("Maps"), ui::BarButtonItem::Style::Bordered);
  maps->setAction(std::weak_ptr<void>(weak.lock()), [weak](ui::BarButtonItem&) {
    if (auto screen = weak.lock()) screen->openMaps();
  });
  navigationItem()->setRightBarButtonItem(maps);
}

void MapViewController::openMaps() {
  const float latitude = platform::foundation::text::floatValue(Latitude);
  const float longitude = platform::foundation::text::floatValue(Longitude);
  // "%f" writes six decimals, so 35.5 and 139.75 become "35.500000,139.750000".
  const std::string query = platform::foundation::text::format("%f,%f", latitude, longitude);
  auto url = platform::foundation::URL::parse("http://" + ServiceHosts::current().geocoding + "/maps?q=" + query);
  if (url) ui::Application::shared().openURL(*url);
}

void MapViewController::dismissView() { dismissModalViewControllerAnimated(true); }

// Cuts at the first colon and keeps the rest, so "iPhone:35.5,139.7" becomes "35.5,139.7" by the
// cut alone. The removal at the end matters for a text with a second colon: "at:iPhone:1,2" is
// first "iPhone:1,2", then "1,2". A text without a colon passes unchanged.
std::string MapViewController::preparedAddress(const std::string& place) {
  std::string text = place;
  if (const auto colon = text.find(':'); colon != std::string::npos) text = text.substr(colon + 1);
  // Blanks stay blanks: the request escapes every character the geocoder would read otherwise, so a blank
  // goes as "%20", which it reads as the blank a "+" stands for in a query, and a "+" written in the place
  // as "%2B". A blank made "+" here would go as "%2B" too, and the geocoder would look for a plus.
  return platform::foundation::text::replaceAll(text, "iPhone:", "");
}

void MapViewController::getAddress(const std::string& place) {
  // The older request is cancelled first, so that its answer cannot replace the pin of the newer
  // place.
  if (twitterClient) twitterClient->cancel();
  twitterClient = TwitterClient::create(sharedAs<MapViewController>(), &MapViewController::didGetLocation);
  twitterClient->getCoordinates(preparedAddress(place));
}

void MapViewController::didGetLocation(TwitterClient& client, TwitterClient::Result result) {
  // client is still read after this pointer is dropped, so the caller must keep it alive through
  // the call.
  twitterClient.reset();
  // Hidden before the answer is checked, so a failed geocoding clears the notice too.
  if (auto* app = timelineShell()) app->hideNotification(*view());
  if (client.hasError() || !result || !result->isDictionary()) return;
  const Value& reply = *result;
  const auto* status = reply["status"].asString();
  const Value& results = reply["results"];
  if (!status || *status != "OK" || !results.isArray() || results.asArray()->empty()) return;
  // The first result is taken and further matches are ignored.
  const Value& where = results[std::size_t{0}]["geometry"]["location"];
  auto latitude = coordinateText(where["lat"], 90);
  auto longitude = coordinateText(where["lng"], 180);
  // Both values must pass before either is stored, so the two texts come from the same answer. A
  // refused answer leaves the earlier texts and pin as they were.
  if (!latitude || !longitude) return;
  Latitude = *latitude;
  Longitude = *longitude;
  if (Latitude == "0" || Longitude == "0") return;
  const ui::Coordinate coordinate{where["lat"].doubleValue(), where["lng"].doubleValue()};
  if (!myMapView) return;
  // Works on a copy of the list, because removing pins changes the map's own.
  myMapView->removeAnnotations(std::vector<std::shared_ptr<ui::Annotation>>(myMapView->annotations()));
  myMapView->addAnnotation(std::make_shared<POI>(coordinate));
  // A span of 0.02 degrees is about 2.2 km from north to south.
  myMapView->setRegion(ui::CoordinateRegion{coordinate, ui::CoordinateSpan{kSpan, kSpan}}, true);
}

std::shared_ptr<ui::AnnotationView> MapViewController::mapViewViewForAnnotation(
    ui::MapView& map, const std::shared_ptr<ui::Annotation>& annotation) {
  // A null view lets the map draw the user's position in its own way.
  if (annotation == map.userLocation()) return nullptr;
  if (auto reused = map.dequeueReusableAnnotationViewWithIdentifier("mypin")) {
    // A reused view still carries its former annotation until this is set.
    reused->setAnnotation(annotation);
    return reused;
  }
  auto pin = std::make_shared<ui::PinAnnotationView>(annotation, "mypin");
  pin->setCanShowCallout(false);
  return pin;
}

bool MapViewController::shouldAutorotateToInterfaceOrientation(int orientation) {
  auto* app = timelineShell();
  // Refuses a rotation when rotateMode is 1 and the orientation is not 1; without an app object
  // every orientation is accepted.
  return !app || app->rotateMode() != 1 || orientation == 1;
}

// Orientations 1 and 2 set the flag to 0, 3 and 4 set it to 1, and other values leave it alone.
void MapViewController::willAnimateRotationToInterfaceOrientation(int orientation, double) {
  auto* app = timelineShell();
  if (!app) return;
  if (orientation == 1 || orientation == 2) app->setOrientationFlag(0);
  if (orientation == 3 || orientation == 4) app->setOrientationFlag(1);
}

void MapViewController::didReceiveMemoryWarning() {
  ViewController::didReceiveMemoryWarning();
  auto* app = timelineShell();
  if (!app) return;
  UnheldImages::purge(app->imageStore());
}

}  // namespace veltrin
