/*
 * Holds the installed delegate in one process-wide pointer that it does not own, null until
 * setDelegate runs.
 */
#include "Classes/variants/VariantsAppServices.h"

namespace veltrin {

namespace {
VariantsAppServices* installed = nullptr;
}

VariantsAppServices* VariantsAppServices::getDelegate() { return installed; }
void VariantsAppServices::setDelegate(VariantsAppServices* delegate) { installed = delegate; }

}  // namespace veltrin
