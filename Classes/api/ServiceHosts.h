#pragma once
// Where the service lives. Each host is "name[:port]" and is a setting, so the client can talk to the
// stand-in service or to any server that speaks the API. Order of precedence: the environment
// (VELTRIN_SERVICE_HOST, VELTRIN_SERVICE_TLS_HOST), then the user's setting, then the default, which
// points at the stand-in service on loopback. Search, web and geocoding hosts default to the API host, the
// web site's https host to the API's.
#include <string>
#include <string_view>

namespace veltrin {

struct ServiceHosts {
  // Settings keys.
  static constexpr const char* kAPIHostKey = "ServiceAPIHost";
  static constexpr const char* kAPISecureHostKey = "ServiceAPISecureHost";
  static constexpr const char* kSearchHostKey = "ServiceSearchHost";
  static constexpr const char* kWebHostKey = "ServiceWebHost";
  static constexpr const char* kWebSecureHostKey = "ServiceWebSecureHost";
  static constexpr const char* kGeocodingHostKey = "GeocodingHost";
  // Defaults: the stand-in service as `make run` starts it.
  static constexpr const char* kDefaultAPIHost = "127.0.0.1:8080";
  static constexpr const char* kDefaultAPISecureHost = "127.0.0.1:8443";

  std::string api;        // plain http
  std::string apiSecure;  // https: the sign-ins, and the photo services' check of who uploads
  std::string search;
  std::string web;
  std::string geocoding;
  std::string webSecure;  // the web site over https: the web sign-in's token, users' pages

  // The hosts as configured now.
  static ServiceHosts current();
  // The address of a user's page on the service's web site.
  std::string userPage(std::string_view screenName) const;
};

}  // namespace veltrin
