#pragma once
// The links the browser's end-to-end test posts in statuses and taps: addresses written as people write
// them, which the web engine rewrites (host case, default ports, a bare query, dot segments), beside ones it
// keeps, on hosts that fail to resolve in the test's closed network and on the stand-in service, and ones it
// refuses or cannot parse (a port written twice or out of range, no host, a blank in the host).
#include <string>
#include <vector>

#include "platform/ui/GraphicsTypes.h"

namespace veltrin {
class TimeLineView;
}

namespace veltrin::endtoend {

struct BrowserLink {
  std::string address;  // as the status writes it
  // The page's first line once loaded; empty for an address whose load fails.
  std::string shows;
  // The title line once Reload has loaded the address again: the address as loaded, when the browser had to
  // write it otherwise (a host in its ASCII form, a path escaped); empty when it is the address itself.
  std::string reloadedTitle = {};
};

// `standIn` is the stand-in service's "host:port".
std::vector<BrowserLink> browserLinks(const std::string& standIn);
// A photo host's link, which opens the photo viewer rather than the browser (the stand-in serves its photo).
std::string photoLink();

// Main thread only. The row of Home's list whose status starts with `address` (then a blank); -1 when none.
int homeRowStartingWith(TimeLineView& home, const std::string& address);
// On the screen, a point inside the link that starts the row's text (at its `index`th letter) once the row
// has drawn it; x < 0 before.
platform::ui::Point linkInHomeRow(TimeLineView& home, int row, std::size_t index = 4);

}  // namespace veltrin::endtoend
