#pragma once
// Avatar addresses from the service name the small image ("…_normal.png"); the rows show the larger one.
#include <string>
#include <string_view>

#include "Classes/store/DecodedText.h"

namespace veltrin {

// Every "_normal" replaced by "_bigger".
std::string biggerAvatarURL(std::string_view url);
// The same for a decoded member; anything but a text (missing, JSON null) gives a missing text.
DecodedText biggerAvatarURL(const DecodedText& url);

}  // namespace veltrin
