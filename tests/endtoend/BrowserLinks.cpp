#include "BrowserLinks.h"

namespace veltrin::endtoend {

std::vector<BrowserLink> browserLinks(const std::string& standIn) {
  const std::string port = standIn.substr(standIn.rfind(':') + 1);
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
      {"ftp://example.com/pages/1", ""},
  };
}

}  // namespace veltrin::endtoend
