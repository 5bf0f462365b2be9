#pragma once
// How the browser starts a read-later save. A save is the client in flight, kept by the browser until
// the client answers through the delegate; `cancel` ends it early (the browser going away). The starter
// is set once by the code that knows the clients, and by tests.
#include <functional>
#include <memory>
#include <string>

#include "ReadLaterClientDelegate.h"

namespace veltrin {

struct ReadLaterSave {
  std::shared_ptr<void> client;
  std::function<void()> cancel;
};

class ReadLaterSaving {
 public:
  enum Service { InstaPaper, ReadItLater };
  // Starts a save of `url` (with `title` for Read It Later); an empty save when nothing was started.
  using Starter = std::function<ReadLaterSave(Service, std::weak_ptr<ReadLaterClientDelegate>, const std::string& url,
                                              const std::string& title)>;

  static void setStarter(Starter starter);
  static ReadLaterSave start(Service service, std::weak_ptr<ReadLaterClientDelegate> delegate, const std::string& url,
                             const std::string& title);
};

}  // namespace veltrin
