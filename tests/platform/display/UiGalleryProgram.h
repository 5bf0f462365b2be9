#pragma once
// The display's gallery program, which CMake builds at VELTRIN_UI_GALLERY below the build folder.
#include <string>

#include "support/env/BuildFolders.h"

inline std::string uiGalleryProgram() { return veltrin::testing::buildDir() + "/" VELTRIN_UI_GALLERY; }
