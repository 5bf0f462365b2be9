/*
 * Turns a file of the test data folder into a Value in steps: the path is built, the text read,
 * the JSON decoded and one named member picked out. A file that cannot be read, bad JSON or an
 * absent member is recorded as a test failure without stopping the test.
 */
#pragma once
// Reading the JSON fixtures and golden files of tests/store/data.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Classes/api/KWJSON.h"
#include "platform/foundation/Value.h"
#include "support/env/BuildFolders.h"

namespace veltrin::testing {

inline std::string storeDataPath(const std::string& name) {
  const char* source = std::getenv("VELTRIN_SOURCE_DIR");
  if (source == nullptr) return sourceDir() + "/tests/store/data/" + name;
  return std::string(source) + "/tests/store/data/" + name;
}

inline std::string readStoreData(const std::string& name) {
  std::ifstream in(storeDataPath(name), std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing fixture " << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline platform::foundation::Value decodeJSON(const std::string& json) {
  KWJSON reader;
  platform::foundation::Error error;
  auto value = reader.objectWithString(json, &error);
  EXPECT_TRUE(value.has_value()) << error.localizedDescription();
  if (!value) return platform::foundation::Value();
  return std::move(*value);
}

// The fixture file's dictionary member `name`.
inline platform::foundation::Value fixture(const std::string& file, const std::string& name) {
  // Keeps the last decoded file, so repeated calls for one file parse it once. Asking for another
  // file replaces it.
  static std::string loadedFile;
  static platform::foundation::Value loaded;
  if (loadedFile != file) {
    loaded = decodeJSON(readStoreData(file));
    loadedFile = file;
  }
  const platform::foundation::Value& member = loaded[name];
  EXPECT_FALSE(member.isNull()) << "no fixture " << name << " in " << file;
  return member;
}

}  // namespace veltrin::testing
