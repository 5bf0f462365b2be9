// The program's own options, run as a person runs it from a shell: --help prints every option and ends
// with status 0, and a command line it cannot understand says what was wrong on stderr and ends with
// status 2. Neither starts anything: no display is set, so a started program would sign in and draw
// into its data home, which stays empty.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/LinkSchemeCases.h"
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

// The help's word on where a link opens holds for every scheme a status may carry, as the links' own
// table has a tap open it: each scheme the help names opens where its clause says, and one it does not
// name opens nothing.
TEST_F(CommandLineTest, HelpSaysWhereALinkOfEachSchemeOpens) {
  ProgramRun run = this->run({"--help"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string text = run.out;
  for (char& c : text) c = c == '\n' ? ' ' : c;
  const std::string intro = "opened as a tapped one: ";
  const auto start = text.find(intro);
  ASSERT_NE(start, std::string::npos) << run.out;
  const auto end = text.find('.', start);
  ASSERT_NE(end, std::string::npos) << run.out;
  // "http and https in the browser; mailto in ...; any other scheme opens nothing"
  std::vector<std::string> clauses;
  std::istringstream list(text.substr(start + intro.size(), end - start - intro.size()));
  for (std::string clause; std::getline(list, clause, ';');) clauses.push_back(clause);
  auto naming = [&](const std::string& scheme) -> std::string {
    for (const auto& clause : clauses) {
      std::istringstream words(clause);
      for (std::string word; words >> word;)
        if (word == scheme) return clause;
    }
    return "";
  };
  using Opens = testing::LinkSchemeCase::Opens;
  const std::map<Opens, std::string> places = {{Opens::Browser, "in the browser"},
                                               {Opens::Mail, "in the mail program"},
                                               {Opens::Ftp, "in the desktop's ftp program"},
                                               {Opens::Nothing, "any other scheme opens nothing"}};
  for (const auto& link : testing::linkSchemeCases("example.com")) {
    const auto colon = link.link.find(':');
    if (colon == std::string::npos) continue;  // a web address without a scheme
    std::string scheme = link.link.substr(0, colon);
    for (char& c : scheme) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    SCOPED_TRACE(link.name);
    const std::string clause = naming(scheme);
    if (clause.empty()) {
      EXPECT_EQ(link.opens, Opens::Nothing) << "the help does not name " << scheme << ":\n" << run.out;
      EXPECT_NE(text.find(places.at(Opens::Nothing)), std::string::npos) << run.out;
    } else {
      EXPECT_NE(clause.find(places.at(link.opens)), std::string::npos) << scheme << ": \"" << clause << "\"";
    }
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
