#pragma once
// Shows one place on a map: a profile's location text or a status's "latitude,longitude", geocoded by the
// outside geocoding service, with one pin and a small region around it. Each appearance geocodes again;
// a geocoding still in flight is cancelled when another starts and when the screen disappears.
#include <memory>
#include <optional>
#include <string>

#include "Classes/api/TwitterClient.h"
#include "platform/ui/MapView.h"
#include "platform/ui/MapViewDelegate.h"
#include "platform/ui/ViewController.h"

namespace veltrin {

class MapViewController : public platform::ui::ViewController, public platform::ui::MapViewDelegate {
 public:
  static constexpr double kSpan = 0.02;

  MapViewController();
  ~MapViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void didReceiveMemoryWarning() override;
  bool shouldAutorotateToInterfaceOrientation(int orientation) override;
  void willAnimateRotationToInterfaceOrientation(int orientation, double duration) override;
  void dismissView();
  // The right button becomes "Maps" when the screen is told a navigation controller shows a screen.
  void navigationControllerWillShow();
  void openMaps();

  // The text the geocoder is asked for: after the first ":", without "iPhone:"; blanks stay blanks.
  static std::string preparedAddress(const std::string& place);
  void getAddress(const std::string& place);
  void didGetLocation(TwitterClient& client, TwitterClient::Result result);

  std::shared_ptr<platform::ui::AnnotationView> mapViewViewForAnnotation(
      platform::ui::MapView& map, const std::shared_ptr<platform::ui::Annotation>& annotation) override;

  // --- properties
  std::string theLocation;
  std::optional<std::string> theUser;
  std::optional<std::string> theuserLocation;
  std::optional<std::string> State;
  std::string Latitude, Longitude;
  platform::ui::Coordinate location;
  double lat = 0, lon = 0;

  std::shared_ptr<platform::ui::MapView> myMapView;
  std::shared_ptr<TwitterClient> twitterClient;
};

}  // namespace veltrin
