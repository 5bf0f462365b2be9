#pragma once
// A direct message as the service sends it, from one screen name to another, created at a fixed time;
// the sender's avatar address ends in a quote so that pages must escape it.
#include <string>

#include "platform/foundation/Value.h"

namespace veltrin::testing {

inline platform::foundation::Value message(const std::string& id, const std::string& from, const std::string& to,
                                           const std::string& text) {
  using platform::foundation::Dictionary;
  using platform::foundation::Value;
  Dictionary d;
  d.set("id_str", Value(id));
  d.set("text", Value(text));
  d.set("created_at", Value("Wed Aug 27 13:08:45 +0000 2008"));
  d.set("sender_screen_name", Value(from));
  d.set("recipient_screen_name", Value(to));
  d.set("sender", Value(Dictionary{{"screen_name", Value(from)},
                                   {"name", Value("Name <b>" + from + "</b>")},
                                   {"profile_image_url", Value("http://img.example/" + from + "_normal.png\"")}}));
  d.set("recipient", Value(Dictionary{{"screen_name", Value(to)}}));
  return Value(std::move(d));
}

}  // namespace veltrin::testing
