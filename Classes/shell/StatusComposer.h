#pragma once
// The composer that answers a status: every screen offering reply, reply to all, direct message or quote
// on a status opens the same one for the same choice.
#include <memory>

#include "Classes/compose/ComposeStatus.h"
#include "Classes/compose/ComposeView.h"
#include "Classes/detail/DetailAppServices.h"
#include "Classes/timeline/TimelineAppServices.h"

namespace veltrin {

class StatusComposer {
 public:
  // `searchResult`: the status is a search result, whose single reply and quote have forms of their own.
  static std::shared_ptr<ComposeView> make(ComposeKind kind, const ComposeStatus& status, bool searchResult = false);
  // The detail screens name the same choices apart.
  static std::shared_ptr<ComposeView> make(DetailAppServices::ComposeMode mode, const ComposeStatus& status);
};

}  // namespace veltrin
