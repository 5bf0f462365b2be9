#pragma once
// The links of every scheme a status may carry, as people write them, and where each opens: the browser
// (on the address it is given), the desktop's mail program (with only the fields it shows the person), its
// program for ftp, or nothing (an alert naming the scheme). Header only: the rule's own test, the places'
// tests and the end-to-end scenarios read the same table.
#include <string>
#include <vector>

namespace veltrin::testing {

struct LinkSchemeCase {
  enum class Opens { Browser, Mail, Ftp, Nothing };
  const char* name;
  std::string link;     // as the status writes it
  Opens opens;
  std::string address;  // the browser's address; the address handed to the desktop; the scheme the alert names
};

// `host` is where the web links point ("host:port" of a local server, or any name).
inline std::vector<LinkSchemeCase> linkSchemeCases(const std::string& host) {
  using O = LinkSchemeCase::Opens;
  const std::string http = "http://" + host + "/pages/1", page2 = "://" + host + "/pages/2";
  return {
      {"http", http, O::Browser, http},
      {"HTTP", "HTTP" + page2, O::Browser, "HTTP" + page2},
      {"Https", "Https://" + host + "/pages/3", O::Browser, "Https://" + host + "/pages/3"},
      {"ftp", "ftp://" + host + "/pages/4", O::Ftp, "ftp://" + host + "/pages/4"},
      {"FTP", "FTP://" + host + "/pages/5", O::Ftp, "FTP://" + host + "/pages/5"},
      // A name that never leaves the machine: the browser is only seen to be given it.
      {"www.", "www.veltrin-links.invalid/pages/6", O::Browser, "http://www.veltrin-links.invalid/pages/6"},
      {"mailto", "mailto:someone@example.com", O::Mail, "mailto:someone@example.com"},
      {"MAILTO", "MAILTO:someone@example.com", O::Mail, "MAILTO:someone@example.com"},
      // A file to attach and a header the person never sees are dropped; the body stays.
      {"mailto with fields", "mailto:a@example.com?attach=/x&X-A=1&body=hi", O::Mail, "mailto:a@example.com?body=hi"},
      {"file", "file:///etc/passwd", O::Nothing, "file"},
      {"FILE", "FILE:///etc/passwd", O::Nothing, "file"},
      {"javascript", "javascript:alert(1)", O::Nothing, "javascript"},
      {"data", "data:text/html,hello", O::Nothing, "data"},
      {"tel", "tel:5551234567", O::Nothing, "tel"},
      {"x-made-up", "x-made-up:something", O::Nothing, "x-made-up"},
  };
}

}  // namespace veltrin::testing
