/*
 * Both functions read Clock::now(), so virtual time moves them; a future date gives a positive
 * interval.
 */
#include "platform/foundation/Date.h"

#include "platform/foundation/Clock.h"

namespace platform::foundation {

Date Date::now() { return Date(Clock::now()); }

double Date::timeIntervalSinceNow() const { return seconds_ - Clock::now(); }

}  // namespace platform::foundation
