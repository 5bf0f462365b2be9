/*
 * Maps a reply, direct message or quote choice to the ComposeView factory that builds it. The
 * detail screens' own enumeration is translated into ComposeKind first, so both routes end in the
 * same switch.
 */
#include "Classes/shell/StatusComposer.h"

#include "Classes/compose/ComposeView.h"

namespace veltrin {

std::shared_ptr<ComposeView> StatusComposer::make(ComposeKind kind, const ComposeStatus& status, bool searchResult) {
  switch (kind) {
    // The search flag matters for the single reply and the quote; the other two kinds ignore it.
    case ComposeKind::ReplySingle:
      return searchResult ? ComposeView::initWithReplyStatusSingleUserSearch(status)
                          : ComposeView::initWithReplyStatusSingleUser(status);
    case ComposeKind::ReplyAll: return ComposeView::initWithReplyStatus(status);
    case ComposeKind::DirectMessage: return ComposeView::initWithDMStatus(status);
    case ComposeKind::QuoteRetweet:
      return searchResult ? ComposeView::quoteRetweetSearch(status) : ComposeView::quoteRetweet(status);
  }
  // Reached only with a value outside the enumeration, so the result is then null.
  return nullptr;
}

std::shared_ptr<ComposeView> StatusComposer::make(DetailAppServices::ComposeMode mode, const ComposeStatus& status) {
  switch (mode) {
    // The flag is left at its default, so these calls get the ordinary forms and not the search
    // ones.
    case DetailAppServices::ComposeMode::ReplyAll: return make(ComposeKind::ReplyAll, status);
    case DetailAppServices::ComposeMode::ReplySingle: return make(ComposeKind::ReplySingle, status);
    case DetailAppServices::ComposeMode::DirectMessage: return make(ComposeKind::DirectMessage, status);
    case DetailAppServices::ComposeMode::QuoteRetweet: return make(ComposeKind::QuoteRetweet, status);
  }
  return nullptr;
}

}  // namespace veltrin
