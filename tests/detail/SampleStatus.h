#pragma once
// A status as the service sends it, for the detail screen's tests: an author, a text, and optionally a
// place and the status it replies to.
#include <string>

#include "platform/foundation/Value.h"

namespace veltrin::testing {

inline platform::foundation::Value sampleStatus(const std::string& author, const std::string& text, bool geo = false,
                                                const std::string& replyTo = "") {
  using platform::foundation::Value;
  platform::foundation::Dictionary user{{"screen_name", Value(author)},
                                        {"name", Value("Name of " + author)},
                                        {"geo_enabled", Value(geo)},
                                        {"profile_image_url", Value("http://img.example/" + author + "_normal.png")}};
  platform::foundation::Dictionary d{{"id_str", Value("77")},
                                     {"text", Value(text)},
                                     {"source", Value("web")},
                                     {"created_at", Value("Wed Aug 27 13:08:45 +0000 2008")},
                                     {"in_reply_to_status_id_str", Value(replyTo)},
                                     {"user", Value(user)}};
  if (geo) {
    d.set("geo", Value(platform::foundation::Dictionary{
                     {"coordinates", Value(platform::foundation::Array{Value(1.5), Value(-2.25)})}}));
  }
  return Value(std::move(d));
}

}  // namespace veltrin::testing
