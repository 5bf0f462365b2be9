/*
 * Prints a Decimal as its kept text, so no digits are lost.
 */
#include "platform/foundation/Decimal.h"

#include <ostream>

namespace platform::foundation {

std::ostream& operator<<(std::ostream& out, const Decimal& decimal) { return out << decimal.text(); }

}  // namespace platform::foundation
