/*
 * Wraps identifier text that is set at construction and has no setter, so hash and equality stay
 * stable in a container.
 */
#pragma once
// An identifier: the platform's UUID in its 36-character form.
#include <memory>
#include <string>

namespace veltrin {

class OMUUID {
 public:
  static std::shared_ptr<OMUUID> uuid();
  static std::shared_ptr<OMUUID> uuidWithString(std::string string);
  explicit OMUUID(std::string string);
  static std::string createUUIDString();

  const std::string& uuidString() const { return uuidString_; }
  std::size_t hash() const;
  // Compares the text exactly, so "AB" and "ab" are different identifiers.
  bool isEqual(const OMUUID& other) const { return uuidString_ == other.uuidString_; }
  std::shared_ptr<OMUUID> copy() const { return std::make_shared<OMUUID>(uuidString_); }
  std::string description() const;

 private:
  std::string uuidString_;
};

}  // namespace veltrin
