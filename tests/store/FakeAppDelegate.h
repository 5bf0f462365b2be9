#pragma once
// An application delegate holding the shared lists the database handler reads and fills, for the
// store tests and benchmarks.
#include <optional>
#include <string>
#include <vector>

#include "Classes/store/StoreAppServices.h"

namespace veltrin::testing {

class FakeAppDelegate : public StoreAppServices {
 public:
  std::optional<std::string> activeUsername() const override { return active; }
  AccountList& accountsInfo() override { return accounts; }
  TimelineList& statuses() override { return home; }
  TimelineList& mentions() override { return mentionList; }
  TimelineList& favorites() override { return faves; }
  MessageList& activeAccountDMs() override { return received; }
  MessageList& activeAccountDMsSent() override { return sent; }
  std::vector<int>& DMsReadOrNot() override { return readFlags; }
  ImageStore& imageStore() override { return images; }

  std::optional<std::string> active;
  AccountList accounts;
  TimelineList home, mentionList, faves;
  MessageList received, sent;
  std::vector<int> readFlags;
  ImageStore images;
};

}  // namespace veltrin::testing
