#pragma once
// The video files the clients upload: a path names one only when it is a regular file we can read.
#include <string>

namespace veltrin {

bool isReadableVideoFile(const std::string& path);

}  // namespace veltrin
