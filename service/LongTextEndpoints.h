#pragma once
// The long-text service: keeps a text longer than a status and answers with a status-sized form of it
// that links to the whole; reads a kept text back by its id.
#include <cstddef>
#include <string>

namespace veltrin::service {

class Router;
struct ServiceContext;

class LongTextEndpoints {
 public:
  static constexpr size_t kStatusLength = 140;
  static constexpr size_t kMaxTextBytes = 32 * 1024;

  static void add(Router& router, ServiceContext& context);
  // The status-sized form: the text whole when it fits, else its start, "... (cont) " and the link.
  static std::string shortForm(const std::string& text, const std::string& link);
};

}  // namespace veltrin::service
