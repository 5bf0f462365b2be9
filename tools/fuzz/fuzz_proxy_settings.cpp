// Proxy settings from arbitrary http_proxy / no_proxy text, and the proxies chosen for a URL.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "platform/foundation/URL.h"
#include "platform/net/ProxySettings.h"

using platform::foundation::URL;
using platform::net::ProxySettings;

// Fills the shared settings from the input, asks for the proxies of a plain, a secure and, where
// it parses, an arbitrary URL, and checks the entries for the first two. The settings outlive the
// run, so they are cleared before and after.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  int port = input.ConsumeIntegral<int>();
  std::string proxy = input.ConsumeRandomLengthString(128);
  std::string host = input.ConsumeRandomLengthString(64);
  std::string noProxy = input.ConsumeRemainingBytesAsString();

  (void)ProxySettings::bypasses(noProxy, host, port);
  ProxySettings& settings = ProxySettings::shared();
  settings.clear();
  settings.setHTTPProxy(proxy);
  settings.setHTTPSProxy(noProxy);
  settings.setNoProxy(noProxy);
  // Parsed once and kept for later runs.
  static const URL plain = *URL::parse("http://www.example.test:8080/x");
  static const URL secure = *URL::parse("https://[::1]/y");
  for (const URL& url : {plain, secure}) {
    for (const auto& entry : settings.proxiesForURL(url)) {
      // Only these two types are held to a host and a port from 1 to 65535; an entry of another
      // type may come without.
      if (entry.type == ProxySettings::Proxy::Type::HTTP || entry.type == ProxySettings::Proxy::Type::HTTPS) {
        FUZZ_CHECK(!entry.host.empty());
        FUZZ_CHECK(entry.port > 0 && entry.port < 65536);
      }
    }
  }
  if (auto target = URL::parse(host)) (void)settings.proxiesForURL(*target);
  settings.clear();
  return 0;
}
