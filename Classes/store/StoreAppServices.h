#pragma once
// What the database handler needs of the application shell's shared state: the active screen name, the
// in-memory lists its loaders fill and its account operations keep in step, and the image cache. The
// shell implements it and installs itself at launch; tests install a fake. Without an installed delegate
// the handler's in-memory work is skipped, and so are the favourite marks, which belong to the active account.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes/store/MyStatus.h"
#include "Classes/store/UserAccount.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Image.h"

namespace veltrin {

// Image URL text to image; an image that only this cache holds has a use count of 1.
using ImageStore = std::unordered_map<std::string, std::shared_ptr<const platform::graphics::Image>>;
// A timeline in memory: newest first, gap rows included.
using TimelineList = std::vector<std::shared_ptr<MyStatus>>;
using AccountList = std::vector<std::shared_ptr<UserAccount>>;
using MessageList = std::vector<platform::foundation::Value>;

class StoreAppServices {
 public:
  virtual ~StoreAppServices() = default;

  static StoreAppServices* getDelegate();
  // Installs (or, with nullptr, removes) the delegate. The caller keeps it alive while installed.
  static void setDelegate(StoreAppServices* delegate);

  // Screen name of the active account; nullopt before an account is active.
  virtual std::optional<std::string> activeUsername() const = 0;
  virtual AccountList& accountsInfo() = 0;
  virtual TimelineList& statuses() = 0;
  virtual TimelineList& mentions() = 0;
  virtual TimelineList& favorites() = 0;
  virtual MessageList& activeAccountDMs() = 0;
  virtual MessageList& activeAccountDMsSent() = 0;
  // 1 unread, 0 read: one per received message, then one 0 per sent message.
  virtual std::vector<int>& DMsReadOrNot() = 0;
  virtual ImageStore& imageStore() = 0;
};

}  // namespace veltrin
