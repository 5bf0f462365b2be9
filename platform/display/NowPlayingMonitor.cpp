/*
 * Mirrors what a media player on the D-Bus session bus is playing into the iPod music player
 * controller. A player's appearance, disappearance or property change leads to refresh(), which
 * lists the bus names, picks one player and reads all its properties; publish() then sets the item
 * and state on the main run loop. The calls are asynchronous, so each refresh takes a new
 * generation number that travels with its replies, and a reply whose number is no longer current
 * is dropped.
 */
#include "platform/display/NowPlayingMonitor.h"

#include <gio/gio.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/MusicPlayerController.h"

namespace platform::display {

namespace {

constexpr const char* kPlayerPrefix = "org.mpris.MediaPlayer2.";
constexpr const char* kPlayerPath = "/org/mpris/MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";

struct Monitor {
  GDBusConnection* bus = nullptr;
  std::vector<guint> subscriptions;
  // Raised by each refresh(). If a signal starts generation 4 while the replies of 3 are under
  // way, those of 3 no longer match and change nothing.
  unsigned generation = 0;
};

// Null while stopped. It returns a reference so that start() and stop() can assign through it.
Monitor*& monitor() {
  static Monitor* current = nullptr;
  return current;
}

// A value we take: of the expected type and within the size limit.
bool acceptable(GVariant* value, const GVariantType* type) {
  return value && g_variant_is_of_type(value, type) && g_variant_get_size(value) <= NowPlayingMonitor::kMaxValueBytes;
}

std::string stringEntry(GVariant* metadata, const char* key) {
  std::string text;
  // The lookup names no type, so an entry of any type comes back and acceptable() decides. A
  // missing, mistyped or oversized entry gives the empty string.
  if (GVariant* value = g_variant_lookup_value(metadata, key, nullptr)) {
    if (acceptable(value, G_VARIANT_TYPE_STRING)) text = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
  }
  return text;
}

std::string firstArtist(GVariant* metadata) {
  std::string text;
  if (GVariant* value = g_variant_lookup_value(metadata, "xesam:artist", nullptr)) {
    // The array may be empty, and asking GVariant for a child that is not there is an error, hence
    // the count. Only the first of several artists is kept.
    if (acceptable(value, G_VARIANT_TYPE_STRING_ARRAY) && g_variant_n_children(value) > 0) {
      GVariant* first = g_variant_get_child_value(value, 0);
      text = g_variant_get_string(first, nullptr);
      g_variant_unref(first);
    }
    g_variant_unref(value);
  }
  return text;
}

struct Playing {
  std::optional<ui::MediaItem> item;
  int state = ui::MusicPlayerController::Stopped;
};

Playing playingFrom(GVariant* properties) {
  Playing playing;
  if (GVariant* metadata = g_variant_lookup_value(properties, "Metadata", nullptr)) {
    if (acceptable(metadata, G_VARIANT_TYPE_VARDICT)) {
      ui::MediaItem item{stringEntry(metadata, "xesam:title"), firstArtist(metadata), stringEntry(metadata, "xesam:album")};
      // Metadata with none of the three texts counts as nothing playing, so the item stays unset.
      if (!item.title.empty() || !item.artist.empty() || !item.albumTitle.empty()) playing.item = item;
    }
    g_variant_unref(metadata);
  }
  if (GVariant* status = g_variant_lookup_value(properties, "PlaybackStatus", nullptr)) {
    if (acceptable(status, G_VARIANT_TYPE_STRING)) {
      std::string text = g_variant_get_string(status, nullptr);
      // Any other text, or no status at all, leaves the state at Stopped.
      if (text == "Playing") playing.state = ui::MusicPlayerController::Playing;
      else if (text == "Paused") playing.state = ui::MusicPlayerController::Paused;
    }
    g_variant_unref(status);
  }
  return playing;
}

void publish(unsigned generation, Playing playing) {
  foundation::RunLoop::main().post([generation, playing] {
    Monitor* current = monitor();
    // Checked again when the closure runs, because a newer refresh or stop() may have come between
    // posting and running.
    if (!current || current->generation != generation) return;
    auto& player = ui::MusicPlayerController::iPodMusicPlayer();
    player.setNowPlayingItem(playing.item);
    // A state without an item is not passed on: a player that says "Playing" but gives no usable
    // metadata is shown as Stopped.
    player.setPlaybackState(playing.item ? playing.state : int(ui::MusicPlayerController::Stopped));
  });
}

void propertiesRead(GObject* source, GAsyncResult* result, gpointer data) {
  unsigned generation = GPOINTER_TO_UINT(data);
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  // If the call failed or timed out this stays empty, and publishing it clears the item shown
  // before.
  Playing playing;
  if (reply) {
    GVariant* properties = g_variant_get_child_value(reply, 0);
    playing = playingFrom(properties);
    g_variant_unref(properties);
    g_variant_unref(reply);
  }
  publish(generation, playing);
}

void namesListed(GObject* source, GAsyncResult* result, gpointer data) {
  unsigned generation = GPOINTER_TO_UINT(data);
  Monitor* current = monitor();
  // Finished before the generation check, so that the reply is taken and released even when it
  // turns out to be stale.
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
  std::vector<std::string> players;
  if (reply) {
    GVariant* names = g_variant_get_child_value(reply, 0);
    GVariantIter iter;
    g_variant_iter_init(&iter, names);
    const char* name = nullptr;
    // "&s" lends a pointer into the reply, so the names are copied into strings before it is
    // released.
    while (g_variant_iter_next(&iter, "&s", &name))
      if (g_str_has_prefix(name, kPlayerPrefix)) players.push_back(name);
    g_variant_unref(names);
    g_variant_unref(reply);
  }
  if (!current || current->generation != generation) return;
  // No player on the bus, or a failed listing, clears the controller.
  if (players.empty()) return publish(generation, Playing());
  // The bus promises no order for its names. Sorting makes the choice repeatable: of players
  // ending in "alpha" and "beta", "alpha" is read whichever came first.
  std::sort(players.begin(), players.end());
  g_dbus_connection_call(current->bus, players.front().c_str(), kPlayerPath, "org.freedesktop.DBus.Properties", "GetAll",
                         g_variant_new("(s)", kPlayerInterface), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, 5000,
                         nullptr, propertiesRead, GUINT_TO_POINTER(generation));
}

void refresh() {
  Monitor* current = monitor();
  if (!current) return;
  unsigned generation = ++current->generation;
  g_dbus_connection_call(current->bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                         "ListNames", nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, namesListed,
                         GUINT_TO_POINTER(generation));
}

// Signals serve only as a prompt to read everything again; the changed properties they carry are
// not used. Owner changes of names that are not media players are ignored, which spares a refresh
// for every program that joins or leaves the bus.
void busSignal(GDBusConnection*, const char*, const char*, const char*, const char* member, GVariant* parameters, gpointer) {
  if (g_strcmp0(member, "NameOwnerChanged") == 0) {
    const char* name = nullptr;
    // Unpacking with a format that does not match the value is an error in GLib, so the type is
    // tested first.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
    g_variant_get(parameters, "(&sss)", &name, nullptr, nullptr);
    if (!g_str_has_prefix(name, kPlayerPrefix)) return;
  }
  refresh();
}

}  // namespace

// Calling it again while running changes nothing and gives true. False means there is no session
// bus to listen on.
bool NowPlayingMonitor::start() {
  if (monitor()) return true;
  // Only a session bus that exists: without one GIO would launch a bus daemon of its own.
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* runtime = g_get_user_runtime_dir();
  std::string socket = runtime ? std::string(runtime) + "/bus" : std::string();
  // Either a non-empty address in the environment or the "bus" socket in the user's runtime
  // directory is enough to go on.
  if ((!address || !*address) && (socket.empty() || !g_file_test(socket.c_str(), G_FILE_TEST_EXISTS))) return false;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  auto* current = new Monitor;
  current->bus = bus;
  current->subscriptions.push_back(g_dbus_connection_signal_subscribe(
      bus, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus", nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, busSignal, nullptr, nullptr));
  // No sender is named, so a change from any player at the standard path is heard; the last match
  // lets through only changes of the player interface.
  current->subscriptions.push_back(g_dbus_connection_signal_subscribe(
      bus, nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged", kPlayerPath, kPlayerInterface,
      G_DBUS_SIGNAL_FLAGS_NONE, busSignal, nullptr, nullptr));
  // Must come before refresh(), which does nothing while there is no monitor.
  monitor() = current;
  refresh();
  return true;
}

void NowPlayingMonitor::stop() {
  Monitor* current = monitor();
  if (!current) return;
  // The subscriptions belong to the connection, so they are ended before the reference to it is
  // given up. A reply that arrives while stopped finds no monitor and is dropped.
  for (guint id : current->subscriptions) g_dbus_connection_signal_unsubscribe(current->bus, id);
  g_object_unref(current->bus);
  monitor() = nullptr;
  delete current;
}

}  // namespace platform::display
