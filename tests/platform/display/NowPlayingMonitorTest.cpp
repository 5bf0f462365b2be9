// The now-playing item from a fake MPRIS player on a private session bus: its metadata and state reach
// the music player, its changes follow, values of the wrong type or over 64 KB are ignored, and the
// player leaving clears the item.
#include <gtest/gtest.h>

#include <gio/gio.h>

#include <string>

#include "DisplayTestLoop.h"
#include "platform/display/NowPlayingMonitor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/MusicPlayerController.h"
#include "platform/ui/TestDriver.h"
#include "support/DBusFixture.h"

namespace {

using namespace platform;
using veltrin::testing::DBusFixture;

const char* kPlayerIntrospection =
    "<node><interface name='org.mpris.MediaPlayer2.Player'>"
    "<property name='Metadata' type='a{sv}' access='read'/>"
    "<property name='PlaybackStatus' type='s' access='read'/>"
    "</interface></node>";

// A player on its own connection to the bus. Its property values are set as raw variants, so a test
// can give them the wrong type.
class FakePlayer {
 public:
  explicit FakePlayer(const std::string& address) {
    connection_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kPlayerIntrospection, nullptr);
    static const GDBusInterfaceVTable vtable = {nullptr, getProperty, nullptr, {}};
    // The registration checks nothing about the values we hand out; the property type in the
    // introspection is what a well-behaved player would send.
    registration_ = g_dbus_connection_register_object(connection_, "/org/mpris/MediaPlayer2", node->interfaces[0], &vtable,
                                                      this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
  }
  ~FakePlayer() {
    leave();
    for (auto* value : {metadata_, status_})
      if (value) g_variant_unref(value);
  }
  bool valid() const { return connection_ && registration_; }
  void set(GVariant* metadata, GVariant* status) {
    for (auto* value : {metadata_, status_})
      if (value) g_variant_unref(value);
    metadata_ = g_variant_ref_sink(metadata);
    status_ = g_variant_ref_sink(status);
  }
  void claim() {
    g_dbus_connection_call_sync(connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "RequestName", g_variant_new("(su)", "org.mpris.MediaPlayer2.fake", 0u), nullptr,
                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  }
  void announce() {
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&changed, "{sv}", "PlaybackStatus", status_);
    g_dbus_connection_emit_signal(connection_, nullptr, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
                                  "PropertiesChanged",
                                  g_variant_new("(sa{sv}as)", "org.mpris.MediaPlayer2.Player", &changed, nullptr), nullptr);
    g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
  }
  void leave() {
    if (!connection_) return;
    if (registration_) g_dbus_connection_unregister_object(connection_, registration_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
    connection_ = nullptr;
  }

 private:
  static GVariant* getProperty(GDBusConnection*, const char*, const char*, const char*, const char* name, GError**,
                               gpointer data) {
    auto* self = static_cast<FakePlayer*>(data);
    GVariant* value = std::string(name) == "Metadata" ? self->metadata_ : self->status_;
    return value ? g_variant_ref(value) : nullptr;
  }

  GDBusConnection* connection_ = nullptr;
  guint registration_ = 0;
  GVariant* metadata_ = nullptr;
  GVariant* status_ = nullptr;
};

GVariant* metadata(GVariant* title, GVariant* artist, GVariant* album) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  if (title) g_variant_builder_add(&builder, "{sv}", "xesam:title", title);
  if (artist) g_variant_builder_add(&builder, "{sv}", "xesam:artist", artist);
  if (album) g_variant_builder_add(&builder, "{sv}", "xesam:album", album);
  return g_variant_builder_end(&builder);
}

GVariant* artists(const std::string& first) {
  const char* names[] = {first.c_str(), "Second", nullptr};
  return g_variant_new_strv(names, -1);
}

TEST(NowPlayingMonitorTest, ThePlayersSongReachesTheMusicPlayerAndBadValuesAreIgnored) {
  ui::TestDriver::reset();
  DBusFixture bus;
  std::string error;
  ASSERT_TRUE(bus.start(&error)) << error;
  auto& music = ui::MusicPlayerController::iPodMusicPlayer();
  music.setNowPlayingItem(std::nullopt);

  FakePlayer player(bus.address());
  ASSERT_TRUE(player.valid());
  player.set(metadata(g_variant_new_string("Grüße"), artists("Band"), g_variant_new_string("Record")),
             g_variant_new_string("Playing"));
  player.claim();
  ASSERT_TRUE(display::NowPlayingMonitor::start());
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return music.nowPlayingItem().has_value(); }));
  EXPECT_EQ(*music.nowPlayingItem(), (ui::MediaItem{"Grüße", "Band", "Record"}));
  EXPECT_EQ(music.playbackState(), ui::MusicPlayerController::Playing);

  // A title of the wrong type is left out; the other fields still count.
  player.set(metadata(g_variant_new_int32(7), artists("Band"), g_variant_new_string("Second Record")),
             g_variant_new_string("Paused"));
  player.announce();
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return music.nowPlayingItem() && music.nowPlayingItem()->albumTitle == "Second Record"; }));
  EXPECT_EQ(*music.nowPlayingItem(), (ui::MediaItem{"", "Band", "Second Record"}));
  EXPECT_EQ(music.playbackState(), ui::MusicPlayerController::Paused);

  // Metadata over 64 KB is not read at all.
  std::string huge(display::NowPlayingMonitor::kMaxValueBytes + 1, 'x');
  player.set(metadata(g_variant_new_string("Big"), artists(huge), nullptr), g_variant_new_string("Playing"));
  player.announce();
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return !music.nowPlayingItem().has_value(); }));

  player.set(metadata(g_variant_new_string("Back"), nullptr, nullptr), g_variant_new_string("Playing"));
  player.announce();
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return music.nowPlayingItem().has_value(); }));

  // Metadata that is not a dictionary at all means nothing is known to play.
  player.set(g_variant_new_string("not a dictionary"), g_variant_new_uint32(1));
  player.announce();
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return !music.nowPlayingItem().has_value(); }));
  EXPECT_EQ(music.playbackState(), ui::MusicPlayerController::Stopped);

  // The player comes back with a song, then leaves the bus.
  player.set(metadata(g_variant_new_string("Again"), nullptr, nullptr), g_variant_new_string("Playing"));
  player.announce();
  ASSERT_TRUE(veltrin::testing::pumpUntil([&] { return music.nowPlayingItem().has_value(); }));
  player.leave();
  EXPECT_TRUE(veltrin::testing::pumpUntil([&] { return !music.nowPlayingItem().has_value(); }));

  display::NowPlayingMonitor::stop();
  ui::TestDriver::reset();
}

}  // namespace
