#pragma once
// The pane's own renderings of a status: the page shown after a long text was fetched, the HTML of a
// status inside a mail, and the relative age the page shows. The home and search panes differ only in
// a few template details, chosen by `Pane`. Every service text is escaped for where it lands, and links,
// names and tags are found in one pass, each occurrence wrapped once.
#include <string>
#include <string_view>

namespace veltrin {

class StatusPageRenderer {
 public:
  enum class Pane { Home, Search };

  struct Look {
    int theTheme = 0;     // 1 light, anything else dark
    int orientation = 0;  // 1 landscape, 0 portrait
  };

  // The pane's page of a text (not escaped), the posting client's markup and the creation time.
  static std::string parseWebContent(Pane pane, std::string_view text, std::string_view source,
                                     std::string_view time, bool rt, std::string_view rtBy, const Look& look);
  // The status text as HTML for a mail: names and tags link to the service's web site at `webHost`.
  static std::string parseWebContentEmail(Pane pane, std::string_view text, std::string_view time, int theTheme,
                                          std::string_view webHost);
  // "5 minutes ago"; the home pane reads the timeline's time format, the search pane the search format.
  static std::string getPostedTime(Pane pane, std::string_view time);
};

}  // namespace veltrin
