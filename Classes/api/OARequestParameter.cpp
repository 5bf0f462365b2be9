/*
 * Encodes name and value separately before joining them, so a "=" or "&" inside either becomes %3D
 * or %26 and cannot pass for a separator.
 */
#include "OARequestParameter.h"

#include "OAURLEncoding.h"

namespace veltrin {

std::string OARequestParameter::URLEncodedName() const { return URLEncodedString(name_); }
std::string OARequestParameter::URLEncodedValue() const { return URLEncodedString(value_); }
std::string OARequestParameter::URLEncodedNameValuePair() const { return URLEncodedName() + "=" + URLEncodedValue(); }

}  // namespace veltrin
