/*
 * Keeps one GeoClue session while updates are wanted and turns its fixes, or its failure, into
 * deliveries to LocationManager. begin starts a chain of asynchronous calls: GetClient answers to
 * clientMade, Start answers to started, and a LocationUpdated signal makes locationUpdated fetch
 * the properties that locationRead delivers. The callbacks carry the session's generation number
 * instead of a pointer, so that a reply arriving after end is known as stale. When GeoClue fails
 * or stays silent, the configured place is tried.
 */
#include "platform/display/DesktopLocation.h"

#include <gio/gio.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/LocationManager.h"

namespace platform::display {

namespace {

constexpr const char* kService = "org.freedesktop.GeoClue2";
constexpr unsigned kExactAccuracy = 8;
constexpr double kUnknownAccuracy = 1000;  // metres: a fix that does not say how good it is
// A GeoClue that runs with no source it can use never says where we are: after this long without a fix
// the configured place stands in (well before a screen waiting for a fix gives up).
constexpr guint kSilenceBeforeFallbackMs = 4000;

// Made by begin and deleted by end. The bus is an owned reference, client is the object path
// GeoClue gave us and stays empty until clientMade, and 0 in subscription or silenceTimer means
// there is none to undo.
struct Session {
  GDBusConnection* bus = nullptr;
  std::string client;
  guint subscription = 0;
  unsigned generation = 0;
  guint silenceTimer = 0;
  // The newest fix, from GeoClue or from the setting. begin replays it, and its presence keeps the
  // silence fallback from stepping in.
  std::optional<ui::Location> last;
};

// Returns the pointer by reference so that begin and end can set it; null means that no updates
// are running.
Session*& session() {
  static Session* current = nullptr;
  return current;
}

// If updates stop and start again while a reply is pending, the reply carries 1 while the session
// is 2, and it is dropped.
bool current(unsigned generation) { return session() && session()->generation == generation; }

// The fix is stamped with the time of delivery; GeoClue's own timestamp is not read.
void deliverFix(double latitude, double longitude, double accuracy) {
  ui::Location location;
  location.coordinate = {latitude, longitude};
  location.horizontalAccuracy = accuracy;
  location.timestamp = foundation::Date::now();
  if (session()) session()->last = location;
  ui::LocationManager::deliverAfter(0, location);
}

void deliverError(int code) {
  ui::LocationManager::deliverAfter(
      0, foundation::Error(ui::LocationManager::kErrorDomain, code, "The operation couldn't be completed."));
}

// GeoClue could not help: the configured place, else "unknown"; a refusal stays a refusal.
void withoutGeoClue(GError* error) {
  // The error may be null, as when there is no bus at all. Local errors such as a timeout carry no
  // remote name, so they go on to the configured place.
  if (error && g_dbus_error_is_remote_error(error)) {
    char* name = g_dbus_error_get_remote_error(error);
    bool denied = name && g_str_equal(name, "org.freedesktop.DBus.Error.AccessDenied");
    g_free(name);
    if (denied) return deliverError(ui::LocationManager::Denied);
  }
  std::string setting = foundation::UserDefaults::standardUserDefaults().stringForKey(DesktopLocation::kFallbackKey);
  if (auto place = DesktopLocation::fallback(setting))
    return deliverFix(place->coordinate.latitude, place->coordinate.longitude, place->accuracy);
  deliverError(ui::LocationManager::LocationUnknown);
}

// The lookup yields null both for a missing key and for a value that is not a double. A NaN or
// infinity is written to out but reported as false, so callers must go by the result.
bool readDouble(GVariant* properties, const char* key, double* out) {
  GVariant* value = g_variant_lookup_value(properties, key, G_VARIANT_TYPE_DOUBLE);
  if (!value) return false;
  *out = g_variant_get_double(value);
  g_variant_unref(value);
  return std::isfinite(*out);
}

void locationRead(GObject* source, GAsyncResult* result, gpointer data) {
  unsigned generation = GPOINTER_TO_UINT(data);
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  // A failed read delivers nothing, and the session goes on waiting for the next signal.
  if (!reply) return;
  GVariant* properties = g_variant_get_child_value(reply, 0);
  double latitude = 0, longitude = 0, accuracy = 0;
  // A missing or out-of-range coordinate drops the whole fix, while a bad accuracy only costs the
  // precision: -1 becomes 1000 metres.
  bool valid = readDouble(properties, "Latitude", &latitude) && readDouble(properties, "Longitude", &longitude) &&
               std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
  if (!readDouble(properties, "Accuracy", &accuracy) || accuracy < 0) accuracy = kUnknownAccuracy;
  g_variant_unref(properties);
  g_variant_unref(reply);
  if (valid && current(generation)) deliverFix(latitude, longitude, accuracy);
}

void locationUpdated(GDBusConnection* bus, const char*, const char*, const char*, const char*, GVariant* parameters,
                     gpointer data) {
  // A subscription does not check the signal's arguments, and g_variant_get must not be given a
  // value of another type than its format.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oo)"))) return;
  const char* path = nullptr;
  // The signal names the old location and then the new one; the old is skipped. The path is
  // borrowed from parameters, which outlives its use in the call below.
  g_variant_get(parameters, "(&o&o)", nullptr, &path);
  g_dbus_connection_call(bus, kService, path, "org.freedesktop.DBus.Properties", "GetAll",
                         g_variant_new("(s)", "org.freedesktop.GeoClue2.Location"), G_VARIANT_TYPE("(a{sv})"),
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, locationRead, data);
}

gboolean silentTooLong(gpointer data) {
  if (!current(GPOINTER_TO_UINT(data))) return G_SOURCE_REMOVE;
  // The source goes away when this returns, so its id is cleared first; otherwise end would try to
  // remove a source that no longer exists.
  session()->silenceTimer = 0;
  // GeoClue answered within the wait. Otherwise a usable setting is delivered, and without one
  // nothing is sent, not even an error, so a late GeoClue fix can still arrive.
  if (session()->last) return G_SOURCE_REMOVE;
  std::string setting = foundation::UserDefaults::standardUserDefaults().stringForKey(DesktopLocation::kFallbackKey);
  if (auto place = DesktopLocation::fallback(setting))
    deliverFix(place->coordinate.latitude, place->coordinate.longitude, place->accuracy);
  return G_SOURCE_REMOVE;
}

void started(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply) g_variant_unref(reply);
  if (error) {
    if (current(GPOINTER_TO_UINT(data))) withoutGeoClue(error);
    g_error_free(error);
  } else if (current(GPOINTER_TO_UINT(data)) && !session()->last) {
    // Armed only after Start succeeded and when no fix came before its reply, which can happen
    // because the signal is subscribed first.
    session()->silenceTimer = g_timeout_add(kSilenceBeforeFallbackMs, silentTooLong, data);
  }
}

// Sent without waiting for an answer, so a refused property goes unnoticed here. The floating
// value is taken over by g_variant_new.
void setClientProperty(Session& s, const char* name, GVariant* value) {
  g_dbus_connection_call(s.bus, kService, s.client.c_str(), "org.freedesktop.DBus.Properties", "Set",
                         g_variant_new("(ssv)", "org.freedesktop.GeoClue2.Client", name, value), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr, nullptr);
}

void clientMade(GObject* source, GAsyncResult* result, gpointer data) {
  unsigned generation = GPOINTER_TO_UINT(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  // The session that asked is gone: the reply or error still has to be freed, but no session may
  // be touched.
  if (!current(generation)) {
    if (reply) g_variant_unref(reply);
    if (error) g_error_free(error);
    return;
  }
  if (!reply) {
    withoutGeoClue(error);
    if (error) g_error_free(error);
    return;
  }
  Session& s = *session();
  const char* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  // The path is borrowed from the reply, so it is copied before the reply is released.
  s.client = path;
  g_variant_unref(reply);
  // GeoClue wants the desktop id before Start. Messages on one connection keep their order, so
  // both properties arrive ahead of Start without waiting for their replies.
  setClientProperty(s, "DesktopId", g_variant_new_string(DesktopLocation::kDesktopId));
  setClientProperty(s, "RequestedAccuracyLevel", g_variant_new_uint32(kExactAccuracy));
  // Subscribed before Start, so that the first fix cannot slip by unheard.
  s.subscription = g_dbus_connection_signal_subscribe(s.bus, kService, "org.freedesktop.GeoClue2.Client",
                                                      "LocationUpdated", s.client.c_str(), nullptr,
                                                      G_DBUS_SIGNAL_FLAGS_NONE, locationUpdated, data, nullptr);
  g_dbus_connection_call(s.bus, kService, s.client.c_str(), "org.freedesktop.GeoClue2.Client", "Start", nullptr, nullptr,
                         G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, started, data);
}

void begin() {
  if (Session* s = session()) {
    // A manager that starts later hears the last fix at once.
    if (s->last) ui::LocationManager::deliverAfter(0, *s->last);
    return;
  }
  auto* s = new Session;
  static unsigned generations = 0;
  // The counter is never reset, so a restarted session gets a number unlike the one before; the
  // first is 1.
  s->generation = ++generations;
  session() = s;
  GError* error = nullptr;
  s->bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
  // The session stays in place without a bus: a fix from the setting is then kept in last, and
  // later calls of begin replay it.
  if (!s->bus) {
    withoutGeoClue(nullptr);
    if (error) g_error_free(error);
    return;
  }
  g_dbus_connection_call(s->bus, kService, "/org/freedesktop/GeoClue2/Manager", "org.freedesktop.GeoClue2.Manager",
                         "GetClient", nullptr, G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, clientMade,
                         GUINT_TO_POINTER(s->generation));
}

void end() {
  Session* s = session();
  if (!s) return;
  // Cleared first, so that replies still under way find no current session and leave the deleted
  // one alone.
  session() = nullptr;
  if (s->silenceTimer) g_source_remove(s->silenceTimer);
  if (s->bus) {
    if (s->subscription) g_dbus_connection_signal_unsubscribe(s->bus, s->subscription);
    if (!s->client.empty())
      g_dbus_connection_call(s->bus, kService, s->client.c_str(), "org.freedesktop.GeoClue2.Client", "Stop", nullptr,
                             nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr, nullptr);
    // Gives back this session's reference; the system bus connection itself is shared within the
    // process.
    g_object_unref(s->bus);
  }
  delete s;
}

}  // namespace

void DesktopLocation::install() {
  ui::LocationManager::setUpdatesObserver([](bool updating) {
    if (updating) begin();
    else end();
  });
}

// The observer goes first so that nothing can begin a new session after end. Without a session end
// does nothing.
void DesktopLocation::uninstall() {
  ui::LocationManager::setUpdatesObserver({});
  end();
}

// Splits at each comma and wants two or three parts: "52.5, 13.4" is a place with accuracy 0,
// "52.5,13.4,30" one good to 30 metres, while "52.5" or a trailing fourth part gives nothing. One
// bad part rejects the whole setting.
std::optional<DesktopLocation::Place> DesktopLocation::fallback(const std::string& setting) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    std::size_t comma = setting.find(',', start);
    parts.push_back(setting.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
  // Spaces around a number are allowed, but the rest must be used up: "12x" fails, and so does
  // "inf". g_ascii_strtod reads a point as the decimal sign whatever the locale, which the comma
  // as separator relies on.
  auto number = [](const std::string& text, double* out) {
    std::size_t start = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
    if (start == std::string::npos) return false;
    std::string trimmed = text.substr(start, end - start + 1);
    char* stop = nullptr;
    *out = g_ascii_strtod(trimmed.c_str(), &stop);
    return stop && *stop == '\0' && std::isfinite(*out);
  };
  Place place;
  if (!number(parts[0], &place.coordinate.latitude) || !number(parts[1], &place.coordinate.longitude)) return std::nullopt;
  if (std::fabs(place.coordinate.latitude) > 90 || std::fabs(place.coordinate.longitude) > 180) return std::nullopt;
  if (parts.size() == 3 && (!number(parts[2], &place.accuracy) || place.accuracy < 0)) return std::nullopt;
  return place;
}

}  // namespace platform::display
