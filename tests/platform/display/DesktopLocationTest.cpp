// Location from a fake GeoClue2 on a private system bus: its fix reaches the updating managers, its
// refusal is error 1, and without it the "LocationFallback" setting (exact, or as accurate as it says),
// else error 0.
#include <gtest/gtest.h>

#include <gio/gio.h>


#include "DisplayTestLoop.h"
#include "platform/display/DesktopLocation.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/LocationManager.h"
#include "platform/ui/TestDriver.h"
#include "support/DBusFixture.h"
#include "support/TempHome.h"

namespace {

using namespace platform;
using veltrin::testing::DBusFixture;

const char* kIntrospection =
    "<node>"
    "<interface name='org.freedesktop.GeoClue2.Manager'><method name='GetClient'><arg type='o' direction='out'/></method></interface>"
    "<interface name='org.freedesktop.GeoClue2.Client'><method name='Start'/><method name='Stop'/>"
    "<property name='DesktopId' type='s' access='readwrite'/>"
    "<property name='RequestedAccuracyLevel' type='u' access='readwrite'/>"
    "<signal name='LocationUpdated'><arg type='o'/><arg type='o'/></signal></interface>"
    "<interface name='org.freedesktop.GeoClue2.Location'>"
    "<property name='Latitude' type='d' access='read'/><property name='Longitude' type='d' access='read'/>"
    "<property name='Accuracy' type='d' access='read'/></interface>"
    "</node>";

// The service as far as a client sees it: it answers with a fix, refuses GetClient, or starts and never
// says where we are (no source it can use).
class FakeGeoClue {
 public:
  enum class Mode { Answers, Denies, Silent };
  // The bus must already be running, since the address is used at once. GLib calls the handlers in
  // the main context of the thread that builds the fake, so it answers only while that context is
  // being run.
  FakeGeoClue(const std::string& address, Mode mode) : mode_(mode) {
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    node_ = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {methodCall, getProperty, setProperty, {}};
    const char* paths[] = {"/org/freedesktop/GeoClue2/Manager", "/org/freedesktop/GeoClue2/Client/1",
                           "/org/freedesktop/GeoClue2/Location/1"};
    // The objects are registered before the name is requested, so whoever finds the name on the
    // bus also finds the objects behind it.
    for (int i = 0; i < 3; ++i)
      g_dbus_connection_register_object(connection_, paths[i], node_->interfaces[i], &vtable, this, nullptr, nullptr);
    g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "RequestName", g_variant_new("(su)", "org.freedesktop.GeoClue2", 0u), nullptr,
                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  }
  // Closing the connection makes the bus release the service name. In the tests the fake is a
  // local of the test body, so it goes away before TearDown stops the manager.
  ~FakeGeoClue() {
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    g_dbus_node_info_unref(node_);
  }
  // The last DesktopId a client wrote, empty until then, so a test can tell that the client got as
  // far as setting up its GeoClue2 client object.
  std::string desktopId;

 private:
  // One handler serves all three objects and goes by the method name alone.
  static void methodCall(GDBusConnection* connection, const char*, const char*, const char*, const char* method, GVariant*,
                         GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakeGeoClue*>(data);
    std::string name = method;
    // In Denies mode the client gets a D-Bus error here and no client path, so it has nothing to
    // call Start on.
    if (name == "GetClient") {
      if (self->mode_ == Mode::Denies)
        return g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied", "no");
      return g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", "/org/freedesktop/GeoClue2/Client/1"));
    }
    // Start and Stop both get an empty reply. For Start it goes out before the signal, so the
    // caller sees its call succeed first; in Silent mode nothing follows.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (name == "Start" && self->mode_ == Mode::Answers)
      g_dbus_connection_emit_signal(connection, nullptr, "/org/freedesktop/GeoClue2/Client/1",
                                    "org.freedesktop.GeoClue2.Client", "LocationUpdated",
                                    g_variant_new("(oo)", "/", "/org/freedesktop/GeoClue2/Location/1"), nullptr);
  }
  static GVariant* getProperty(GDBusConnection*, const char*, const char*, const char*, const char* name, GError**,
                               gpointer data) {
    std::string property = name;
    if (property == "Latitude") return g_variant_new_double(48.8566);
    if (property == "Longitude") return g_variant_new_double(2.3522);
    if (property == "Accuracy") return g_variant_new_double(25);
    if (property == "DesktopId") return g_variant_new_string(static_cast<FakeGeoClue*>(data)->desktopId.c_str());
    // RequestedAccuracyLevel is the one property left, so the value has to be a uint32 to match
    // its declared type 'u'.
    return g_variant_new_uint32(8);
  }
  static gboolean setProperty(GDBusConnection*, const char*, const char*, const char*, const char* name, GVariant* value,
                              GError**, gpointer data) {
    // Other writes are accepted but dropped: a client may set RequestedAccuracyLevel, yet reading
    // it still gives the fixed value above.
    if (std::string(name) == "DesktopId") static_cast<FakeGeoClue*>(data)->desktopId = g_variant_get_string(value, nullptr);
    return TRUE;
  }

  Mode mode_;
  GDBusConnection* connection_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
};

class Listener : public ui::LocationManagerDelegate {
 public:
  void locationManagerDidUpdateToLocation(ui::LocationManager&, const ui::Location& location,
                                          const std::optional<ui::Location>&) override {
    fixes.push_back(location);
  }
  void locationManagerDidFailWithError(ui::LocationManager&, const foundation::Error& error) override {
    errors.push_back(error);
  }
  std::vector<ui::Location> fixes;
  std::vector<foundation::Error> errors;
};

class DesktopLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::TestDriver::reset();
    std::string error;
    // A fatal failure here makes gtest skip the test body, though TearDown still runs.
    ASSERT_TRUE(bus_.start(&error)) << error;
    display::DesktopLocation::install();
    manager_->setDelegate(listener_);
  }
  void TearDown() override {
    manager_->stopUpdatingLocation();
    display::DesktopLocation::uninstall();
    ui::TestDriver::reset();
  }
  // Waits for either outcome, so an unexpected error ends the wait as well; the tests then check
  // which list was filled. False means that neither came in time.
  bool answered() {
    return veltrin::testing::pumpUntil([&] { return !listener_->fixes.empty() || !listener_->errors.empty(); });
  }

  // Declared first, so the temporary home exists before the bus and the manager are made and is
  // removed after them.
  veltrin::testing::TempHome home_;
  DBusFixture bus_{DBusFixture::Bus::System};
  std::shared_ptr<ui::LocationManager> manager_ = std::make_shared<ui::LocationManager>();
  std::shared_ptr<Listener> listener_ = std::make_shared<Listener>();
};

TEST_F(DesktopLocationTest, GeoCluesFixReachesTheManager) {
  FakeGeoClue geoclue(bus_.address(), FakeGeoClue::Mode::Answers);
  manager_->startUpdatingLocation();
  ASSERT_TRUE(answered());
  ASSERT_EQ(listener_->fixes.size(), 1u);
  EXPECT_DOUBLE_EQ(listener_->fixes[0].coordinate.latitude, 48.8566);
  EXPECT_DOUBLE_EQ(listener_->fixes[0].coordinate.longitude, 2.3522);
  EXPECT_DOUBLE_EQ(listener_->fixes[0].horizontalAccuracy, 25);
  EXPECT_EQ(geoclue.desktopId, display::DesktopLocation::kDesktopId);
}

TEST_F(DesktopLocationTest, GeoClueRefusingUsIsDenied) {
  FakeGeoClue geoclue(bus_.address(), FakeGeoClue::Mode::Denies);
  // A usable fallback is configured too, so getting Denied shows that a refusal is reported and
  // not covered up by the configured place.
  foundation::UserDefaults::standardUserDefaults().setObject(foundation::Value("60.17,24.94"), display::DesktopLocation::kFallbackKey);
  manager_->startUpdatingLocation();
  ASSERT_TRUE(answered());
  ASSERT_EQ(listener_->errors.size(), 1u);
  EXPECT_EQ(listener_->errors[0].code, ui::LocationManager::Denied);
}

TEST_F(DesktopLocationTest, AGeoClueThatStartsButNeverAnswersGivesWayToTheConfiguredPlace) {
  FakeGeoClue geoclue(bus_.address(), FakeGeoClue::Mode::Silent);
  foundation::UserDefaults::standardUserDefaults().setObject(foundation::Value("60.17,24.94"), display::DesktopLocation::kFallbackKey);
  manager_->startUpdatingLocation();
  ASSERT_TRUE(answered());
  ASSERT_EQ(listener_->fixes.size(), 1u);
  // These differ from the fake's 48.8566, 2.3522, so the fix can only have come from the setting;
  // with no third number its accuracy is 0.
  EXPECT_EQ(listener_->fixes[0].coordinate, (ui::Coordinate{60.17, 24.94}));
  EXPECT_DOUBLE_EQ(listener_->fixes[0].horizontalAccuracy, 0);
  EXPECT_EQ(geoclue.desktopId, display::DesktopLocation::kDesktopId) << "the fix did not come after GeoClue started";
}

// A configured place is where the person is: exact unless the setting gives its accuracy in metres.
TEST_F(DesktopLocationTest, WithoutGeoClueTheFallbackSettingElseUnknown) {
  // No fix means that LocationUnknown is expected, and accuracy is then not looked at.
  struct Case {
    const char* setting;
    std::optional<ui::Coordinate> fix;
    double accuracy;
  };
  // Spaces around a number are allowed, and a third number is the accuracy: "1,2,3" is latitude 1,
  // longitude 2, within 3 metres. Refused are a latitude of 91 (the limit is 90), a longitude of
  // 200 (the limit is 180), values that are not finite, a negative accuracy, a trailing comma and
  // a fourth number.
  const std::vector<Case> cases = {
      {"60.17,24.94", ui::Coordinate{60.17, 24.94}, 0},
      {" -33.9 , 151.2 ", ui::Coordinate{-33.9, 151.2}, 0},
      {"52.52,13.405,150", ui::Coordinate{52.52, 13.405}, 150},
      {"52.52,13.405, 2.5 ", ui::Coordinate{52.52, 13.405}, 2.5},
      {"52.52,13.405,0", ui::Coordinate{52.52, 13.405}, 0},
      {"1,2,3", ui::Coordinate{1, 2}, 3},
      {"", std::nullopt, 0},
      {"north", std::nullopt, 0},
      {"91,0", std::nullopt, 0},
      {"10,200", std::nullopt, 0},
      {"nan,1", std::nullopt, 0},
      {"1,2,-5", std::nullopt, 0},
      {"1,2,inf", std::nullopt, 0},
      {"1,2,", std::nullopt, 0},
      {"1,2,far", std::nullopt, 0},
      {"1,2,3,4", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    // The listener is shared by all cases; with an earlier result left in it, answered() would
    // return at once and the size checks would count old entries.
    listener_->fixes.clear();
    listener_->errors.clear();
    foundation::UserDefaults::standardUserDefaults().setObject(foundation::Value(c.setting), display::DesktopLocation::kFallbackKey);
    manager_->startUpdatingLocation();
    ASSERT_TRUE(answered());
    if (c.fix) {
      ASSERT_EQ(listener_->fixes.size(), 1u);
      EXPECT_EQ(listener_->fixes[0].coordinate, *c.fix);
      EXPECT_DOUBLE_EQ(listener_->fixes[0].horizontalAccuracy, c.accuracy);
    } else {
      ASSERT_EQ(listener_->errors.size(), 1u);
      EXPECT_EQ(listener_->errors[0].code, ui::LocationManager::LocationUnknown);
    }
    // Ends this request so that the next case's start is a new one, made with its own setting.
    manager_->stopUpdatingLocation();
  }
}

}  // namespace
