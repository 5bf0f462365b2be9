#pragma once
// Reading a user out of the service's user dictionary, as the profile screens show it.
#include <memory>

#include "Classes/store/DecodedText.h"
#include "Classes/store/UserAccount.h"
#include "platform/foundation/Value.h"

namespace veltrin {

// A user made from a users/show reply: "_normal" avatars become "_bigger", counts as int values; members
// that are missing or null read as empty texts and zero.
std::shared_ptr<UserAccount> userFromReply(const platform::foundation::Value& reply);

// A biography, web site or location counts only when it is a text that is not empty.
bool isPresentText(const DecodedText& text);

// The numeric user ID of a user dictionary ("id", else "id_str"); 0 when it has none.
long long userIDFromReply(const platform::foundation::Value& reply);

}  // namespace veltrin
