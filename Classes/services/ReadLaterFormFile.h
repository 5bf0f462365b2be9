#pragma once
// The interface file of a read-later form: the view, the navigation bar with the form's title and its
// cancel and save buttons (connected to dismissView and verifyAccount), the table (whose delegate and
// data source is the form), the activity indicator and the hidden dimmed cover, all connected to the
// form's outlets.
#include <string>

#include "platform/ui/InterfaceFile.h"

namespace veltrin {

platform::ui::InterfaceFile::Objects buildReadLaterFormFile(platform::ui::Responder* owner, const std::string& title);

}  // namespace veltrin
