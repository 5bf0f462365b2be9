#pragma once
// One windowed program per data home. The first one listens on a local socket named after its data
// home; a later start hands its launch URL to it and ends. Only the same user's programs are heard.
#include <functional>
#include <string>

#include "platform/foundation/RunLoop.h"

namespace veltrin {

class SingleInstance {
 public:
  enum class Outcome {
    First,       // this program holds the data home now
    HandedOver,  // another program holds it and has been given the URL
    Failed,      // no socket could be made; run anyway
  };
  static constexpr std::size_t kMaxURLBytes = 8192;

  SingleInstance() = default;
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Holds `dataHome` or hands `url` (may be empty) to the program that holds it.
  Outcome claim(const std::string& dataHome, const std::string& url);
  // Once claimed: each URL a later start hands over arrives here, on the run loop's thread.
  void listen(std::function<void(const std::string& url)> onURL);

 private:
  void accept();
  void readFrom(int fd);
  void closeClient(int fd);

  int listener_ = -1;
  platform::foundation::RunLoop::SourceId listenerSource_ = 0;
  std::function<void(const std::string&)> onURL_;
  struct Client {
    int fd;
    platform::foundation::RunLoop::SourceId source;
    std::string received;
  };
  std::vector<Client> clients_;
};

}  // namespace veltrin
