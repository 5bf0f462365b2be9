/*
 * Builds the table of addresses with what the browser is expected to show for each, and finds
 * those links again among Home's rows. A scenario looks up a row by its address, scrolls it into
 * view, then asks for a point to click until one is on the screen. The row is a position in the
 * list as it stood at the lookup, so a list that changes in between makes it stale.
 */
#include "BrowserLinks.h"

#include "Classes/store/PhotoHosts.h"
#include "Classes/store/SMTextView.h"
#include "Classes/timeline/TimeLineView.h"
#include "WindowDriver.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace veltrin::endtoend {

std::string photoLink() { return std::string(PhotoHosts::prefix(PhotoHosts::TwitPic)) + "/abc"; }

std::vector<BrowserLink> browserLinks(const std::string& standIn) {
  const std::string port = standIn.substr(standIn.rfind(':') + 1);
  // Order matters: the run waits for the last entry's row before its first click, and reports each
  // link by its index here.
  return {
      {"http://EXAMPLE.com/x", ""},
      {"http://example.com:80/x", ""},
      {"https://example.com:443/x", ""},
      {"http://example.com?q=1", ""},
      {"http://example.com/a/../x", ""},
      {"http://example.com/plain", ""},
      {"http://example.com/straße", "", "http://example.com/stra%C3%9Fe"},
      {"http://пример.испытание/x", "", "http://xn--e1afmkfd.xn--80akhbyknj4f/x"},
      {"http://LOCALHOST:" + port + "/pages/1", "Article 1"},
      // The stand-in answers its root with an error of its own, a page all the same.
      {"http://" + standIn + "?q=1", R"({"error":"Not found","request":"/"})"},
      {"http://" + standIn + "/a/../pages/2", "Article 2"},
      {"http://" + standIn + "/pages/3", "Article 3"},
      // A port nothing listens on: the connection is refused.
      {"http://127.0.0.1:9/pages/1", ""},
      // Addresses the web engine refuses or cannot parse fail as an unreachable one does.
      {"http://127.0.0.1:" + port + ":" + port + "/pages/1", ""},
      {"http://127.0.0.1:99999/pages/1", ""},
      {"http:///pages/1", ""},
      {"http://exa%20mple.com/pages/1", ""},
  };
}

int homeRowStartingWith(TimeLineView& home, const std::string& address) {
  auto& list = home.shownList();
  // The blank after the address keeps ".../pages/1" from matching ".../pages/10"; the first
  // matching row wins.
  for (std::size_t row = 0; row < list.size(); ++row)
    if (list[row]->tweetText().text().rfind(address + " ", 0) == 0) return int(row);
  return -1;
}

platform::ui::Point linkInHomeRow(TimeLineView& home, int row, std::size_t index) {
  auto cell = home.tableView ? home.tableView->cellForRow(platform::ui::IndexPath::forRow(row, 0)) : nullptr;
  auto text = cell ? cell->contentView()->viewWithTagAs<SMTextView>(1) : nullptr;
  if (!text || !text->window() || !text->tFrame() || text->tFrame()->lines().empty()) return {-1, -1};
  const auto& line = text->tFrame()->lines().front();
  platform::ui::Rect inside = WindowDriver::onScreen(*text);
  // Measured on the first line only, so the index must fall within it; the 2 moves the point off
  // the letter's left edge.
  return {inside.minX() + line.offsetForStringIndex(index) + 2, inside.minY() + line.ascent() / 2};
}

}  // namespace veltrin::endtoend
