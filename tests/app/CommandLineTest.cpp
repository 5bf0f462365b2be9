// The program's own options, run as a person runs it from a shell: --help prints every option and ends
// with status 0, and a command line it cannot understand says what was wrong on stderr and ends with
// status 2. Neither starts anything: no display is set, so a started program would sign in and draw
// into its data home, which stays empty.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/LoopbackProcess.h"
#include "support/TempHome.h"

namespace veltrin {
namespace {

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = std::string(std::getenv("VELTRIN_BUILD_DIR")) + "/app/veltrin";
    ASSERT_TRUE(std::filesystem::exists(program_)) << program_ << " is not built";
    dataHome_ = home_.path() + "/data";
    std::filesystem::create_directory(dataHome_);
  }

  // The program with `arguments` (each quoted), with no display and its service where none answers.
  ProgramRun run(const std::vector<std::string>& arguments) {
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY VELTRIN_HOME='" + dataHome_ +
                          "' VELTRIN_SERVICE_HOST=127.0.0.1:9 VELTRIN_SERVICE_TLS_HOST=127.0.0.1:9 timeout 60 '" +
                          program_ + "'";
    for (const auto& argument : arguments) command += " '" + argument + "'";
    const std::string out = home_.path() + "/out", err = home_.path() + "/err";
    command += " >'" + out + "' 2>'" + err + "'";
    ProgramRun result;
    int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = testing::LoopbackProcess::readFile(out);
    result.err = testing::LoopbackProcess::readFile(err);
    return result;
  }

  bool dataHomeEmpty() const { return std::filesystem::is_empty(dataHome_); }

  testing::TempHome home_;
  std::string program_, dataHome_;
};

TEST_F(CommandLineTest, HelpPrintsEveryOptionAndEndsWithoutStartingTheProgram) {
  const std::vector<std::vector<std::string>> lines = {{"--help"}, {"-h"}, {"--portrait", "--help"}, {"--bogus", "-h"}};
  for (const auto& arguments : lines) {
    SCOPED_TRACE(arguments.front());
    ProgramRun run = this->run(arguments);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("Usage: veltrin [OPTION]... [URL]\n", 0), 0u) << run.out;
    for (const char* option : {"--screenshot FILE", "--portrait", "--report-first-frame", "--report-pages",
                               "--empty-window", "-h, --help", "URL is a URL of the program's schemes"})
      EXPECT_NE(run.out.find(option), std::string::npos) << option << " is not in the help:\n" << run.out;
    EXPECT_TRUE(dataHomeEmpty()) << "the program started";
  }
}

TEST_F(CommandLineTest, AnArgumentItCannotUnderstandIsNamedOnStderrWithStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  };
  const Case cases[] = {
      {{"--bogus"}, "veltrin: unknown option '--bogus'\n"},
      {{"-x", "veltrindm://"}, "veltrin: unknown option '-x'\n"},
      {{"veltrindm://", "--report-page"}, "veltrin: unknown option '--report-page'\n"},
      {{"-"}, "veltrin: unknown option '-'\n"},
      {{"veltrindm://", "veltrincompose://Hi"}, "veltrin: only one URL can be given ('veltrincompose://Hi' is a second)\n"},
      {{"--screenshot"}, "veltrin: --screenshot needs a file name\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    ProgramRun run = this->run(c.arguments);
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_EQ(run.err, c.said + "Try 'veltrin --help' for the options.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(dataHomeEmpty()) << "the program started";
  }
}

}  // namespace
}  // namespace veltrin
