/*
 * Passes the title up and keeps the kind that tabKind() reports.
 */
#include "Classes/shell/PlaceholderTabScreen.h"

namespace veltrin {

PlaceholderTabScreen::PlaceholderTabScreen(std::string title, Kind kind) : PlaceholderScreen(std::move(title)), kind_(kind) {}

}  // namespace veltrin
