/*
 * Keeps decoded map tiles by URL and fetches missing ones on a single background thread. tile()
 * answers at once from the map, or records an empty entry, queues the URL and starts the thread if
 * none runs. The thread works through the queue, fills in the entries, wakes the main run loop
 * after each, and ends when the queue is empty. One mutex guards the shared state and is released
 * during the network fetch, so callers do not wait for the server.
 */
#include "platform/display/MapTileStore.h"

#include <libsoup/soup.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/display/TileSource.h"
#include "platform/foundation/ProgramEnd.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"

namespace platform::display {

namespace {

// Not done means queued or being fetched; done with a null image means the fetch failed.
struct Entry {
  Image image;
  bool done = false;
};

// Never destroyed: the fetching thread may still be at work while the program ends.
struct Store {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, Entry> tiles;
  std::deque<std::string> queue;
  // Set and cleared under the mutex, and cleared only with the queue empty, so a URL queued by
  // tile() is either seen by the running thread or starts a new one.
  bool fetching = false;
  unsigned arrivals = 0;
  foundation::RunLoop* asker = nullptr;  // the main loop, told of each arrival
};

Store& store() {
  static Store* shared = new Store;
  return *shared;
}

Image fetch(SoupSession* session, const std::string& url, GCancellable* cancellable) {
  SoupMessage* message = soup_message_new("GET", url.c_str());
  if (!message) return {};
  GBytes* bytes = soup_session_send_and_read(session, message, cancellable, nullptr);
  Image image;
  // An error answer such as 404 also has a body, so the status must be checked as well as the
  // bytes.
  if (bytes && soup_message_get_status(message) == SOUP_STATUS_OK) {
    gsize size = 0;
    const auto* data = static_cast<const unsigned char*>(g_bytes_get_data(bytes, &size));
    if (TileSource::looksLikeTile(data, size)) image = Image::decode(data, size);
  }
  if (bytes) g_bytes_unref(bytes);
  g_object_unref(message);
  return image;
}

void fetchQueued() {
  Store& shared = store();
  SoupSession* session = soup_session_new_with_options("timeout", unsigned(MapTileStore::kFetchTimeoutSeconds), nullptr);
  // The program's end breaks off the fetch under way and the ones queued: a later ask fetches them anew.
  GCancellable* cancellable = g_cancellable_new();
  std::shared_ptr<GCancellable> held(G_CANCELLABLE(g_object_ref(cancellable)), g_object_unref);
  foundation::ProgramEnd::UnderWay underWay([held] { g_cancellable_cancel(held.get()); });
  std::unique_lock<std::mutex> lock(shared.mutex);
  while (!shared.queue.empty()) {
    std::string url = shared.queue.front();
    shared.queue.pop_front();
    lock.unlock();
    Image image = fetch(session, url, cancellable);
    lock.lock();
    // Entries left behind would look like requests still under way and never be queued again. The
    // current URL is already off the queue, so it is erased separately.
    if (g_cancellable_is_cancelled(cancellable)) {
      shared.tiles.erase(url);
      for (const std::string& queued : shared.queue) shared.tiles.erase(queued);
      shared.queue.clear();
      break;
    }
    Entry& entry = shared.tiles[url];
    entry.image = image;
    entry.done = true;
    // A failed fetch is not counted, since it changes nothing in a drawn picture.
    if (!image.isNull()) ++shared.arrivals;
    // The window (or a settling screenshot) hears of it on its next turn.
    foundation::RunLoop::postIfAlive(shared.asker, [] {});
  }
  shared.fetching = false;
  shared.changed.notify_all();
  lock.unlock();
  g_object_unref(cancellable);
  g_object_unref(session);
}

}  // namespace

Image MapTileStore::tile(const std::string& urlTemplate, int zoom, int x, int y) {
  if (urlTemplate.empty()) return {};
  std::string url = TileSource::tileURL(urlTemplate, zoom, x, y);
  Store& shared = store();
  std::lock_guard<std::mutex> lock(shared.mutex);
  // A waiting or failed tile also returns here, with a null image, so repeated drawing does not
  // queue it twice.
  if (auto it = shared.tiles.find(url); it != shared.tiles.end()) return it->second.image;
  if (shared.tiles.size() >= kMaxTiles) {
    // Finished tiles make room all at once, failed ones included, which gives those another try
    // when asked for. Unfinished entries stay because the fetching thread still has their URLs.
    for (auto it = shared.tiles.begin(); it != shared.tiles.end();) it = it->second.done ? shared.tiles.erase(it) : std::next(it);
  }
  shared.tiles[url];
  shared.queue.push_back(url);
  if (!shared.fetching) {
    shared.fetching = true;
    shared.asker = &foundation::RunLoop::main();
    foundation::Thread::detach(fetchQueued);
  }
  return {};
}

unsigned MapTileStore::arrivals() {
  Store& shared = store();
  std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.arrivals;
}

bool MapTileStore::pending() {
  Store& shared = store();
  std::lock_guard<std::mutex> lock(shared.mutex);
  return shared.fetching;
}

bool MapTileStore::waitForPending(double seconds) {
  Store& shared = store();
  std::unique_lock<std::mutex> lock(shared.mutex);
  // Waiting releases the mutex, which the thread needs to finish. On a timeout the result is the
  // condition's value at that moment.
  return shared.changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return !shared.fetching; });
}

}  // namespace platform::display
