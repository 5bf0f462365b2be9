/*
 * Lays out a small XDG home: a recording shell script, a .desktop entry for each program that runs
 * it, and a mimeapps.list naming those entries the defaults for their schemes. The constructor
 * writes everything; environment() then gives the two variables a launched process needs to look
 * there first.
 */
#include "StandInDefaultPrograms.h"

#include <filesystem>

#include "LoopbackProcess.h"

namespace veltrin::testing {

StandInDefaultPrograms::StandInDefaultPrograms(std::string folder, const std::string& record,
                                               const std::vector<Program>& programs)
    : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_ + "/data/applications");
  std::filesystem::create_directories(folder_ + "/config");
  LoopbackProcess::writeFile(recorder(), "#!/bin/sh\n" + record);
  // The .desktop entries run the script directly, so it needs the execute bit.
  std::filesystem::permissions(recorder(), std::filesystem::perms::owner_all);
  std::string defaults = "[Default Applications]\n";
  for (const Program& program : programs) {
    // The program's name goes in before %u, so one script can tell which entry was launched. Path
    // and name stand unquoted in Exec and must hold no spaces.
    LoopbackProcess::writeFile(folder_ + "/data/applications/" + program.name + ".desktop",
                               "[Desktop Entry]\nType=Application\nName=" + program.name + "\nExec=" + recorder() +
                                   " " + program.name + " %u\nMimeType=x-scheme-handler/" + program.scheme + ";\n");
    defaults += "x-scheme-handler/" + program.scheme + "=" + program.name + ".desktop\n";
  }
  LoopbackProcess::writeFile(folder_ + "/config/mimeapps.list", defaults);
}

std::vector<std::pair<std::string, std::string>> StandInDefaultPrograms::environment() const {
  return {{"XDG_DATA_HOME", folder_ + "/data"}, {"XDG_CONFIG_HOME", folder_ + "/config"}};
}

}  // namespace veltrin::testing
