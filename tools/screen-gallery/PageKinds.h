#pragma once
// The kinds of page the program makes of a status's or a message's text, to show or to mail: each made
// from a text as the screens make it, in a look (1 light, anything else dark). A screen of the gallery
// names the kinds it makes, so a check over every page kind takes them from the screens.
#include <string>

namespace veltrin::gallery {

struct PageKind {
  const char* name;
  std::string (*make)(const std::string& text, int theme);
};

namespace page_kinds {

extern const PageKind kTimelineStatus;      // a timeline's pane
extern const PageKind kHomePaneStatus;      // a timeline's pane after a long text or a turn
extern const PageKind kCompactStatus;       // the detail's long text, the narrow lists' panes
extern const PageKind kSearchResult;        // the search pane, a result's detail
extern const PageKind kSearchPaneStatus;    // the search pane after a long text
extern const PageKind kNearbyResult;        // a place's results
extern const PageKind kStatusMail;          // a timeline status mailed
extern const PageKind kSearchResultMail;    // a search result mailed
extern const PageKind kDirectMessage;       // a message's or the detail's mail page
extern const PageKind kConversationMail;    // a conversation mailed, a block per message

}  // namespace page_kinds
}  // namespace veltrin::gallery
