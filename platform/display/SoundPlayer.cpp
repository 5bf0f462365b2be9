/*
 * Plays short sounds, each from memory through its own GStreamer pipeline. play() decodes the
 * file, pushes all its samples as one buffer and ends the stream; from then on the bus watch owns
 * the outcome, and finish() frees the pipeline and reports the result. The sink name, finished
 * handler and playing count are shared by all sounds without a lock, so play() and the bus watch
 * belong on the same thread.
 */
#include "platform/display/SoundPlayer.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include "platform/display/PcmSound.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/SystemSound.h"

namespace platform::display {

namespace {

std::string& sinkName() {
  static std::string name = "autoaudiosink";
  return name;
}

std::function<void(const std::string&, bool)>& finishedHandler() {
  static std::function<void(const std::string&, bool)> handler;
  return handler;
}

int gPlaying = 0;

struct PlayingSound {
  GstElement* pipeline;
  guint watch;
  std::string path;
};

// Runs once per sound: both callers then return G_SOURCE_REMOVE, so the watch never sees the
// deleted record again.
void finish(PlayingSound* playing, bool played) {
  // GStreamer wants a pipeline brought to NULL before its last reference goes.
  gst_element_set_state(playing->pipeline, GST_STATE_NULL);
  gst_object_unref(playing->pipeline);
  --gPlaying;
  std::string path = playing->path;
  delete playing;
  // Posted rather than called, so the handler runs outside the bus callback; it is looked up then,
  // so one set meanwhile gets the news.
  foundation::RunLoop::main().post([path, played] {
    if (auto& handler = finishedHandler()) handler(path, played);
  });
}

gboolean busMessage(GstBus*, GstMessage* message, gpointer data) {
  auto* playing = static_cast<PlayingSound*>(data);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS: finish(playing, true); return G_SOURCE_REMOVE;
    case GST_MESSAGE_ERROR: finish(playing, false); return G_SOURCE_REMOVE;
    default: return G_SOURCE_CONTINUE;
  }
}

bool fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

}  // namespace

bool SoundPlayer::install() {
  if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
  installDeferred();
  return true;
}

void SoundPlayer::installDeferred() {
  ui::SystemSound::setPlayer([](const std::string& path) { play(path); });
}

void SoundPlayer::uninstall() { ui::SystemSound::setPlayer({}); }

void SoundPlayer::setSink(const std::string& factoryName) { sinkName() = factoryName; }

void SoundPlayer::setFinishedHandler(std::function<void(const std::string&, bool)> handler) {
  finishedHandler() = std::move(handler);
}

int SoundPlayer::playingCount() { return gPlaying; }

bool SoundPlayer::play(const std::string& path, std::string* error) {
  if (gPlaying >= kMaxPlaying) return fail(error, "too many sounds at once");
  PcmSound sound;
  std::string reason;
  // Decoding comes before GStreamer starts, so a bad file does not cost the plugin registry.
  if (!PcmSound::decodeFile(path, &sound, &reason)) return fail(error, reason);
  if (!gst_init_check(nullptr, nullptr, nullptr)) return fail(error, "no GStreamer");

  GstElement* pipeline = gst_pipeline_new("system-sound");
  GstElement* source = gst_element_factory_make("appsrc", nullptr);
  GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
  GstElement* resample = gst_element_factory_make("audioresample", nullptr);
  GstElement* sink = gst_element_factory_make(sinkName().c_str(), nullptr);
  if (!pipeline || !source || !convert || !resample || !sink) {
    // Not yet in a bin, each element must be released by itself; once added below, they go with
    // the pipeline.
    for (GstElement* element : {pipeline, source, convert, resample, sink})
      if (element) gst_object_unref(element);
    return fail(error, "missing GStreamer elements");
  }
  gst_bin_add_many(GST_BIN(pipeline), source, convert, resample, sink, nullptr);
  if (!gst_element_link_many(source, convert, resample, sink, nullptr)) {
    gst_object_unref(pipeline);
    return fail(error, "cannot link the pipeline");
  }
  GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                                      "interleaved", "rate", G_TYPE_INT, sound.sampleRate, "channels", G_TYPE_INT,
                                      sound.channels, nullptr);
  g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
  gst_caps_unref(caps);

  gsize bytes = sound.samples.size() * sizeof(std::int16_t);
  if (bytes > 0) {
    // Copied, because the decoded samples are a local that is gone before the sound has played.
    GstBuffer* buffer = gst_buffer_new_memdup(sound.samples.data(), bytes);
    GST_BUFFER_PTS(buffer) = 0;
    // Nanoseconds: 22050 frames at 44100 a second give 500000000.
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(sound.frames(), GST_SECOND, guint64(sound.sampleRate));
    gst_app_src_push_buffer(GST_APP_SRC(source), buffer);  // takes the buffer
  }
  // Without this the pipeline would never report its end, and the sound would count as playing for
  // good. An empty sound sends only this.
  gst_app_src_end_of_stream(GST_APP_SRC(source));

  auto* playing = new PlayingSound{pipeline, 0, path};
  GstBus* bus = gst_element_get_bus(pipeline);
  // Watched and counted before the pipeline starts, so an error during the start still reaches
  // finish() with the count raised.
  playing->watch = gst_bus_add_watch(bus, busMessage, playing);
  gst_object_unref(bus);
  ++gPlaying;
  if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    // The watch still hears the error and tears the pipeline down.
    return fail(error, "the audio sink would not start");
  }
  // Only the start was accepted; a later failure reaches the finished handler, not this caller.
  return true;
}

}  // namespace platform::display
