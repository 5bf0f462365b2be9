#pragma once
// The Messages tab with the account's messages fetched and the notices of the fetch run out; null when
// the tab is not there or its messages never came.
#include <memory>

#include "Classes/shell/MessagesTabScreen.h"
#include "support/VirtualClock.h"

namespace veltrin::testing {

inline std::shared_ptr<MessagesTabScreen> fetchedMessagesTab(std::shared_ptr<MessagesTabScreen> messages,
                                                             VirtualClock& clock) {
  if (!messages) return nullptr;
  messages->refreshContent();
  if (!clock.runUntil([&] { return !messages->isBusy() && messages->tableView()->numberOfRowsInSection(0) > 0; }, 30))
    return nullptr;
  clock.advance(5);
  return messages;
}

}  // namespace veltrin::testing
