#pragma once
// The desktop's default programs for some URL schemes, each a stand-in that runs one shell script as
// `record.sh NAME ADDRESS`, so a test sees what the desktop handed on and how. They live in a folder of the
// test's own, named the defaults there through XDG_DATA_HOME and XDG_CONFIG_HOME (environment()).
#include <string>
#include <utility>
#include <vector>

namespace veltrin::testing {

class StandInDefaultPrograms {
 public:
  struct Program {
    std::string name;
    std::string scheme;  // it is the default for x-scheme-handler/`scheme`
  };
  // Writes the script (`record`, a shell script's body) and the programs into `folder`.
  StandInDefaultPrograms(std::string folder, const std::string& record, const std::vector<Program>& programs);

  // The script's path.
  std::string recorder() const { return folder_ + "/record.sh"; }
  // What names the stand-ins the desktop's defaults.
  std::vector<std::pair<std::string, std::string>> environment() const;

 private:
  std::string folder_;
};

}  // namespace veltrin::testing
