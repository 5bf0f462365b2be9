// Done and Esc close the browser at once, whatever its page is doing, read from the X screen: a table of the
// browser's addresses, each on a host the test owns (or a name that never leaves the machine), by each close.
// After the close nothing of the load goes on: the screen and its page are gone, and every connection the
// page held open on a silent host is closed by the browser's side.
#include <httplib.h>

#include <map>
#include <string>
#include <vector>

#include "EndToEndFixture.h"
#include "support/BoundedWait.h"
#include "support/HeldPort.h"
#include "support/ScriptedSocketServer.h"

namespace veltrin::endtoend {
namespace {

using BrowserCloseEndToEndTest = WindowedEndToEndFixture;
using SocketScript = testing::ScriptedSocketServer;
using SocketStep = testing::ScriptedSocketServer::Step;

std::string closeCasePage(const std::string& head, const std::string& body, const std::string& length = "") {
  std::string html = "<html><head>" + head + "</head><body>" + body + "</body></html>";
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
         (length.empty() ? std::to_string(html.size()) : length) + "\r\n\r\n" + html;
}

TEST_F(BrowserCloseEndToEndTest, DoneAndEscCloseTheBrowserAtOnceWhateverItsPageIsDoing) {
  SocketScript shown({SocketStep::readRequest(), SocketStep::send(closeCasePage("", "<p>a page to leave</p>")), SocketStep::close()});
  SocketScript blank({SocketStep::readRequest(), SocketStep::send(closeCasePage("", "")), SocketStep::close()});
  // Answers with a page that loads itself again at once, and again.
  SocketScript reloading({SocketStep::readRequest(), SocketStep::send(closeCasePage("<meta http-equiv=\"refresh\" content=\"0\">", "<p>again</p>")),
                    SocketStep::close()});
  // Takes the request and never answers.
  SocketScript silent({SocketStep::readRequest(), SocketStep::hold()});
  // Starts the page and never finishes it: a load under way.
  SocketScript underWay({SocketStep::readRequest(), SocketStep::send(closeCasePage("", "<p>the start of a long page", "100000")), SocketStep::hold()});
  // Takes the request and hangs up without a word: the load fails.
  SocketScript cut({SocketStep::readRequest(), SocketStep::close()});
  testing::HeldPort refused;
  ASSERT_GT(refused.port(), 0);

  struct Row {
    const char* name;
    std::string address;
    SocketScript* holder = nullptr;  // a host whose connections the page holds open
  };
  const std::vector<Row> rows = {
      {"a page that shows", shown.url("/page")},
      {"a blank page", blank.url("/blank")},
      {"a page that reloads itself", reloading.url("/again")},
      {"a load under way", underWay.url("/long"), &underWay},
      {"a host that never answers", silent.url("/silent"), &silent},
      {"a refused load", "http://127.0.0.1:" + std::to_string(refused.port()) + "/refused"},
      {"a failed load", cut.url("/cut")},
      {"a name that does not resolve", "http://veltrin-browser.invalid/nowhere"},
      {"an address the engine will not load", "http://127.0.0.1:99999/x"},
      {"an address with a user name", "http://someone@127.0.0.1:" + std::to_string(shown.port()) + "/page"},
      // A web address whose user name is "mailto": a web page, not mail (on the test's own host).
      {"the mail address as a web address", "http://mailto:someone@127.0.0.1:" + std::to_string(shown.port()) + "/page"},
  };
  std::string cases;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) post(1, row->address);
  for (const Row& row : rows) cases += std::string(row.name) + "\t" + row.address + "\n";
  firstRun();
  auto environment = windowedChild();
  environment.emplace_back("VELTRIN_CLOSE_CASES", cases);
  auto child = startChild("browser-close-by-hand", kPagesOf50, environment);

  const std::map<std::string, std::string> expected = {
      {"a load under way", "while loading, the browser is gone, Home shows, nothing of it left"},
      {"a host that never answers", "while loading, the browser is gone, Home shows, nothing of it left"},
  };
  for (const char* how : {"Done", "Esc"}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(how) + " on " + row.name);
      const std::string told = expectLine(*child, std::string(how) + " on " + row.name + ": ");
      auto special = expected.find(row.name);
      if (special != expected.end()) {
        EXPECT_EQ(told, special->second);
      } else {
        // However far its load had got.
        EXPECT_TRUE(told == "the browser is gone, Home shows, nothing of it left" ||
                    told == "while loading, the browser is gone, Home shows, nothing of it left")
            << told;
      }
      if (row.holder) {
        // Every connection the page held is closed from its side: no request goes on.
        SocketScript& holder = *row.holder;
        EXPECT_TRUE(testing::waitUntil([&] { return holder.connectionsClosedByClient() == holder.connectionsAccepted(); }, 30))
            << holder.connectionsClosedByClient() << " of " << holder.connectionsAccepted() << " closed";
        EXPECT_GT(holder.connectionsAccepted(), 0);
      }
    }
  }
  expectCleanExit(*child);
}

}  // namespace
}  // namespace veltrin::endtoend
