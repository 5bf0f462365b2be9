/*
 * Builds the exception by moving its name, reason and user info into its members.
 */
#include "Classes/store/RegexException.h"

#include <utility>

namespace veltrin::rx {

RegexException::RegexException(std::string name, std::string reason, platform::foundation::Dictionary userInfo)
    : name_(std::move(name)), reason_(std::move(reason)), userInfo_(std::move(userInfo)) {}

}  // namespace veltrin::rx
