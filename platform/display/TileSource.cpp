/*
 * Supplies a map with raster tiles by asking a file cache first and the tile server on a miss.
 * Each request is one GTask, passed as callback data from getTileDataAsync to cacheRead and, on a
 * miss, on to downloaded; its TileRequest carries the coordinates along. The step that settles the
 * task also drops the reference made when the task was created. Downloaded bodies must pass the
 * status, size and signature checks before they are cached or shown.
 */
#include "platform/display/TileSource.h"

#include <libsoup/soup.h>
#include <shumate/shumate.h>

#include <cstring>

#include "platform/foundation/Paths.h"

G_BEGIN_DECLS
#define VELTRIN_TYPE_TILE_SOURCE (veltrin_tile_source_get_type())
G_DECLARE_FINAL_TYPE(VeltrinTileSource, veltrin_tile_source, VELTRIN, TILE_SOURCE, ShumateDataSource)
G_END_DECLS

struct _VeltrinTileSource {
  ShumateDataSource parent_instance;
  ShumateFileCache* cache;
  SoupSession* session;
  char* url;
  // Counts cache writes started, whether or not they succeed.
  unsigned stores;
};

G_DEFINE_FINAL_TYPE(VeltrinTileSource, veltrin_tile_source, SHUMATE_TYPE_DATA_SOURCE)

namespace {

// The counter is raised before the test, so the 64th store gives 64 % 64 == 0 and starts a purge,
// then the 128th. Between purges the cache may grow past its limit.
constexpr unsigned kStoresBetweenPurges = 64;

// `source` is a plain pointer: the task holds a reference to its source object, which keeps it
// valid for as long as the request exists.
struct TileRequest {
  VeltrinTileSource* source;
  int x, y, zoom;
  SoupMessage* message = nullptr;
};

// The search resumes after the inserted text, so a replacement that contains `what` is not
// replaced again. `what` must not be empty: it would match at every position and the loop would
// not end.
std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

bool looksLikeTile(GBytes* bytes) {
  gsize size = 0;
  const auto* data = static_cast<const unsigned char*>(g_bytes_get_data(bytes, &size));
  return platform::display::TileSource::looksLikeTile(data, size);
}

void finishRequest(GTask* task) { g_object_unref(task); }

// The raster renderer paints a tile from this signal alone; the task's bytes only end its request.
void deliver(GTask* task, TileRequest* request, GBytes* bytes) {
  g_signal_emit_by_name(request->source, "received-data", request->x, request->y, request->zoom, bytes);
  // The task takes over the caller's reference here, so the signal has to be emitted first, while
  // `bytes` is still held.
  g_task_return_pointer(task, bytes, (GDestroyNotify)g_bytes_unref);
}

// A failed write is ignored: the tile has its own path to the map, and a later request can
// download it again.
void stored(GObject* source, GAsyncResult* result, gpointer) {
  shumate_file_cache_store_tile_finish(SHUMATE_FILE_CACHE(source), result, nullptr);
}

void purged(GObject* source, GAsyncResult* result, gpointer) {
  shumate_file_cache_purge_cache_finish(SHUMATE_FILE_CACHE(source), result, nullptr);
}

void downloaded(GObject* session, GAsyncResult* result, gpointer data) {
  auto* task = static_cast<GTask*>(data);
  auto* request = static_cast<TileRequest*>(g_task_get_task_data(task));
  GError* error = nullptr;
  GBytes* bytes = soup_session_send_and_read_finish(SOUP_SESSION(session), result, &error);
  guint status = soup_message_get_status(request->message);
  // The status alone is not enough: a server may answer 200 with an HTML page, which the signature
  // check turns away.
  if (bytes && status == SOUP_STATUS_OK && looksLikeTile(bytes)) {
    VeltrinTileSource* self = request->source;
    shumate_file_cache_store_tile_async(self->cache, request->x, request->y, request->zoom, bytes, nullptr, nullptr, stored,
                                        nullptr);
    if (++self->stores % kStoresBetweenPurges == 0) shumate_file_cache_purge_cache_async(self->cache, nullptr, purged, nullptr);
    deliver(task, request, bytes);
  } else {
    if (bytes) g_bytes_unref(bytes);
    // The task takes ownership of `error`. Without one, as for a 404 that arrived with a body, a
    // new error carries the status.
    if (error) g_task_return_error(task, error);
    else g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_FAILED, "Not a tile (status %u)", status);
  }
  finishRequest(task);
}

void cacheRead(GObject* cache, GAsyncResult* result, gpointer data) {
  auto* task = static_cast<GTask*>(data);
  auto* request = static_cast<TileRequest*>(g_task_get_task_data(task));
  // Errors from the cache are dropped, so a failed read counts as a miss and goes on to the
  // server.
  GBytes* bytes = shumate_file_cache_get_tile_finish(SHUMATE_FILE_CACHE(cache), nullptr, nullptr, result, nullptr);
  if (bytes) {
    deliver(task, request, bytes);
    return finishRequest(task);
  }
  // A cancelled read also ends up here without bytes; this check keeps it from starting a
  // download.
  if (g_task_return_error_if_cancelled(task)) return finishRequest(task);
  VeltrinTileSource* self = request->source;
  std::string url = platform::display::TileSource::tileURL(self->url, request->zoom, request->x, request->y);
  request->message = soup_message_new("GET", url.c_str());
  if (!request->message) {
    g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_INVALID_ARGUMENT, "Bad tile address");
    return finishRequest(task);
  }
  soup_session_send_and_read_async(self->session, request->message, G_PRIORITY_DEFAULT, g_task_get_cancellable(task),
                                   downloaded, task);
}

void getTileDataAsync(ShumateDataSource* source, int x, int y, int zoom, GCancellable* cancellable,
                      GAsyncReadyCallback callback, gpointer data) {
  auto* self = VELTRIN_TILE_SOURCE(source);
  GTask* task = g_task_new(source, cancellable, callback, data);
  auto* request = new TileRequest{self, x, y, zoom};
  // Runs when the task is destroyed. `message` is still null if the cache answered or the address
  // was refused.
  g_task_set_task_data(task, request, [](gpointer p) {
    auto* r = static_cast<TileRequest*>(p);
    if (r->message) g_object_unref(r->message);
    delete r;
  });
  shumate_file_cache_get_tile_async(self->cache, x, y, zoom, cancellable, cacheRead, task);
}

GBytes* getTileDataFinish(ShumateDataSource*, GAsyncResult* result, GError** error) {
  // Hands the caller the reference to the bytes, or null with `error` set.
  return static_cast<GBytes*>(g_task_propagate_pointer(G_TASK(result), error));
}

void finalize(GObject* object) {
  auto* self = VELTRIN_TILE_SOURCE(object);
  g_clear_object(&self->cache);
  g_clear_object(&self->session);
  g_free(self->url);
  G_OBJECT_CLASS(veltrin_tile_source_parent_class)->finalize(object);
}

}  // namespace

static void veltrin_tile_source_class_init(VeltrinTileSourceClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = finalize;
  SHUMATE_DATA_SOURCE_CLASS(klass)->get_tile_data_async = getTileDataAsync;
  SHUMATE_DATA_SOURCE_CLASS(klass)->get_tile_data_finish = getTileDataFinish;
}

static void veltrin_tile_source_init(VeltrinTileSource* self) {
  self->cache = nullptr;
  self->session = nullptr;
  self->url = nullptr;
  self->stores = 0;
}

namespace platform::display {

std::string TileSource::cacheFolder() { return foundation::Paths::cachesDirectory() + "/Tiles"; }

std::string TileSource::tileURL(const std::string& urlTemplate, int zoom, int x, int y) {
  // Template "{z}/{x}/{y}" with zoom 3, x 5 and y 2 becomes "3/5/2". The inserted numbers contain
  // no braces, so no step can create a placeholder for the next.
  return replaceAll(replaceAll(replaceAll(urlTemplate, "{z}", std::to_string(zoom)), "{x}", std::to_string(x)), "{y}",
                    std::to_string(y));
}

bool TileSource::looksLikeTile(const unsigned char* data, std::size_t size) {
  // The limit is inclusive: 1048576 bytes pass, one more fails. Only the leading signature is
  // examined below, so a truncated image can still pass.
  if (!data || size == 0 || size > kMaxTileBytes) return false;
  bool png = size >= 8 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0;
  bool jpeg = size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
  return png || jpeg;
}

ShumateDataSource* TileSource::create(const std::string& urlTemplate) {
  auto* self = VELTRIN_TILE_SOURCE(g_object_new(VELTRIN_TYPE_TILE_SOURCE, nullptr));
  self->url = g_strdup(urlTemplate.c_str());
  self->session = soup_session_new_with_options("timeout", 30u, "max-conns-per-host", 4, nullptr);
  std::string key = "tiles";
  self->cache = shumate_file_cache_new_full(kCacheBytes, key.c_str(), cacheFolder().c_str());
  return SHUMATE_DATA_SOURCE(self);
}

}  // namespace platform::display
