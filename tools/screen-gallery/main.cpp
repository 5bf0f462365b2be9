// Draws every screen of the program, in both themes and orientations, against the stand-in service:
//
//   screen-gallery [--out FOLDER] [--only home,settings] [--themes 0,1] [--orientations landscape,portrait]
//                  [--check BASELINE] [--write-baseline FILE] [--intended FILE]
//   screen-gallery --hostile-rows [--out FOLDER] [--only ...] [--themes ...]
//   screen-gallery --hostile-names [--out FOLDER] [--only ...] [--themes ...] [--orientations ...]
//   screen-gallery [--out FOLDER] --esc-check KEEPERS
//   screen-gallery [--out FOLDER] --text-keys-check
//   screen-gallery [--out FOLDER] --alert-check
//   screen-gallery [--out FOLDER] --older-page-check
//
// The pictures go to FOLDER (build/screens) as <screen>-<theme>-<orientation>.png with contact-sheet.png;
// the look checks' findings go to look-findings.txt there. With --check, a finding not in BASELINE makes
// the exit status 1 and baseline lines no longer found are printed as stale. Findings the layouts mean
// (--intended, by default look-intended.txt beside the baseline) are left out of both.
// With --hostile-rows no pictures are drawn: one row of each kind of status row on each screen is read with
// the hostile statuses; the exit status is 1 when a row misdraws one or no row was read at all.
// With --hostile-names no pictures either: the service's users bear the hostile names, and every text holding one
// on every screen is read where its ink lands; the exit status is 1 when one leaves its frame or its side, or no
// name was read at all.
// With --esc-check, no pictures: Esc is pressed on every screen that shows over the tabs, and the exit status
// is 1 when one keeps it that KEEPERS does not name with a reason (or one named there closes).
// With --alert-check, no pictures: every screen is brought up while an alert is up, and the exit status is 1
// when the alert does not stay the top layer of its window on one of them.
// With --text-keys-check, no pictures: the text keys are pressed in every input of every screen, and the exit
// status is 1 when one does not do what it should in one of them.
// With --older-page-check, no pictures: the wheel turns at the end of every timeline screen, and the exit status
// is 1 when one asks for the same page below its list twice.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/ProcessEnvironment.h"
#include "Classes/shell/SettingsKeys.h"
#include "Classes/shell/VeltrinHDAppDelegate.h"
#include "ContactSheet.h"
#include "AlertTour.h"
#include "OlderPageTour.h"
#include "EscTour.h"
#include "FindingBaseline.h"
#include "GalleryRun.h"
#include "GalleryTour.h"
#include "IntendedFindings.h"
#include "ScreenCases.h"
#include "TextKeysTour.h"
#include "app/ShellProgram.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "support/EndWithParent.h"
#include "support/HostileNames.h"
#include "support/ServiceFixture.h"
#include "support/TempHome.h"

namespace {

using namespace veltrin;
using namespace veltrin::gallery;

struct Arguments {
  std::string out;
  std::vector<std::string> only;
  std::vector<int> themes{0, 1};
  std::vector<bool> portraits{false, true};
  std::string check;
  std::string writeBaseline;
  std::string intended;
  std::string escCheck;
  int child = -1;  // the theme a child run draws
  bool hostileRows = false;
  bool hostileNames = false;
  bool textKeysCheck = false;
  bool alertCheck = false;
  bool olderPageCheck = false;
  std::string tour;  // what a child run does: "esc" presses Esc on each screen, else it draws them
};

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, ',');)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

bool parse(int argc, char** argv, Arguments& args) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--hostile-rows") {
      args.hostileRows = true;
      continue;
    }
    if (arg == "--hostile-names") {
      args.hostileNames = true;
      continue;
    }
    if (arg == "--text-keys-check") {
      args.textKeysCheck = true;
      continue;
    }
    if (arg == "--alert-check") {
      args.alertCheck = true;
      continue;
    }
    if (arg == "--older-page-check") {
      args.olderPageCheck = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    std::string value = argv[++i];
    if (arg == "--out") args.out = value;
    else if (arg == "--only") args.only = split(value);
    else if (arg == "--check") args.check = value;
    else if (arg == "--write-baseline") args.writeBaseline = value;
    else if (arg == "--intended") args.intended = value;
    else if (arg == "--child") args.child = std::atoi(value.c_str());
    else if (arg == "--esc-check") args.escCheck = value;
    else if (arg == "--tour") args.tour = value;
    else if (arg == "--themes") {
      args.themes.clear();
      for (const auto& theme : split(value)) args.themes.push_back(std::atoi(theme.c_str()));
    } else if (arg == "--orientations") {
      args.portraits.clear();
      for (const auto& orientation : split(value)) {
        if (orientation != "landscape" && orientation != "portrait") return false;
        args.portraits.push_back(orientation == "portrait");
      }
      if (args.portraits.empty()) return false;
    } else {
      return false;
    }
  }
  if (args.out.empty()) {
    const char* build = std::getenv("VELTRIN_BUILD_DIR");
    args.out = std::string(build ? build : ".") + "/screens";
  }
  if (args.intended.empty()) {
    const std::string& baseline = args.check.empty() ? args.writeBaseline : args.check;
    if (!baseline.empty())
      args.intended = (std::filesystem::path(baseline).parent_path() / "look-intended.txt").string();
  }
  return true;
}

// The child: the program launched in one theme, touring the screens.
int runChild(const Arguments& args) {
  platform::foundation::RunLoop::makeMainThread();
  auto& defaults = platform::foundation::UserDefaults::standardUserDefaults();
  defaults.setInteger(args.child, SettingsKeys::theme);
  defaults.setInteger(5, SettingsKeys::refreshMode);  // a refresh timer too slow to fire during the tour
  defaults.setInteger(1, SettingsKeys::firstLaunchAfterOAuthStuff);
  defaults.synchronize();
  ShellProgram::Settings settings = ShellProgram::Settings::fromEnvironment();
  settings.afterLaunch = [&args](std::ostream&, std::ostream& err) {
    auto* delegate = VeltrinHDAppDelegate::getDelegate();
    if (!delegate) return 2;
    GalleryTour tour(*delegate);
    if (args.tour == "esc") {
      EscTour::run(tour, args.out, args.only);
      return 0;
    }
    if (args.tour == "alert") {
      AlertTour::run(tour, args.out, args.only);
      return 0;
    }
    if (args.tour == "text-keys") {
      TextKeysTour::run(tour, args.out, args.only);
      return 0;
    }
    if (args.tour == "older-page") {
      OlderPageTour::run(tour, args.out, args.only);
      return 0;
    }
    GalleryRun::Options options{args.out, args.child, args.only, args.portraits};
    if (args.hostileRows) GalleryRun::readHostileRows(tour, options, err);
    else if (args.hostileNames) GalleryRun::readHostileNames(tour, options, err);
    else GalleryRun::run(tour, options, err);
    return 0;
  };
  std::ostringstream out;
  return ShellProgram(std::move(settings)).run(out, std::cerr);
}

pid_t spawnChild(const Arguments& args, int theme, const std::string& tour = "") {
  std::vector<std::string> words = {"/proc/self/exe", "--child", std::to_string(theme), "--out", args.out};
  if (args.hostileRows) words.push_back("--hostile-rows");
  if (args.hostileNames) words.push_back("--hostile-names");
  if (!tour.empty()) words.insert(words.end(), {"--tour", tour});
  std::string orientations;
  for (bool portrait : args.portraits)
    orientations += std::string(orientations.empty() ? "" : ",") + (portrait ? "portrait" : "landscape");
  words.insert(words.end(), {"--orientations", orientations});
  if (!args.only.empty()) {
    std::string only;
    for (const auto& name : args.only) only += (only.empty() ? "" : ",") + name;
    words.insert(words.end(), {"--only", only});
  }
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // A child ends with the gallery, however the gallery ends (a test's time limit kills it alone).
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    veltrin::testing::endWithParent(parent, SIGKILL);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  return pid;
}

// What the children read of the rows with the hostile statuses.
int hostileRowsReport(const Arguments& args, bool childrenOK) {
  int rows = 0, faults = 0;
  for (int theme : args.themes) {
    std::ifstream read(args.out + "/hostile-rows-" + std::to_string(theme) + ".txt");
    for (std::string line; std::getline(read, line);) {
      if (line.rfind("rows ", 0) == 0) ++rows;
      if (line.rfind("hostile ", 0) == 0) ++faults;
      std::cout << "theme " << theme << ": " << line << "\n";
    }
  }
  std::cout << "screen-gallery: " << rows << " status rows read with the hostile statuses, " << faults
            << " misdrawn\n";
  return childrenOK && rows > 0 && faults == 0 ? 0 : 1;
}

// What the children read of the hostile names on every screen.
int hostileNamesReport(const Arguments& args, bool childrenOK) {
  long names = 0;
  int faults = 0;
  for (int theme : args.themes) {
    std::ifstream read(args.out + "/hostile-names-" + std::to_string(theme) + ".txt");
    for (std::string line; std::getline(read, line);) {
      if (line.rfind("names ", 0) == 0) names += std::atol(line.substr(line.rfind(' ') + 1).c_str());
      if (line.rfind("misplaced ", 0) == 0) {
        ++faults;
        std::cout << "theme " << theme << ": " << line << "\n";
      }
    }
  }
  std::cout << "screen-gallery: " << names << " hostile names read on the screens, " << faults << " misplaced\n";
  return childrenOK && names > 0 && faults == 0 ? 0 : 1;
}

// Starts the stand-in service (its users named by `arguments`' names, when given) and tells the children
// where it is; false (said on standard error) when it does not start.
bool startService(veltrin::testing::ServiceFixture& service, const std::vector<std::string>& arguments = {}) {
  std::string error;
  if (!service.start(&error, arguments)) {
    std::cerr << "screen-gallery: the stand-in service did not start: " << error << "\n";
    return false;
  }
  const auto& demo = service.demoAccounts().at(0);
  ::setenv("VELTRIN_SERVICE_HOST", service.host().c_str(), 1);
  ::setenv("VELTRIN_SERVICE_TLS_HOST", service.tlsHost().c_str(), 1);
  ::setenv("VELTRIN_SERVICE_CA", service.caPath().c_str(), 1);
  ::setenv("VELTRIN_DEMO_SCREEN_NAME", demo.screenName.c_str(), 1);
  ::setenv("VELTRIN_DEMO_PASSWORD", demo.password.c_str(), 1);
  return true;
}

// One program of the first theme on `tour`; the lines it wrote to <out>/<file>, or nullopt when it failed
// (said on standard error).
std::optional<std::string> runTour(const Arguments& args, const std::string& tour, const std::string& file) {
  std::filesystem::create_directories(args.out);
  std::filesystem::remove(args.out + "/" + file);
  veltrin::testing::ServiceFixture service;
  if (!startService(service)) return std::nullopt;
  veltrin::testing::TempHome home;
  pid_t pid = spawnChild(args, args.themes.front(), tour);
  if (pid < 0) {
    std::cerr << "screen-gallery: cannot start the program\n";
    return std::nullopt;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::cerr << "screen-gallery: the program ended with status " << status << "\n";
    return std::nullopt;
  }
  std::ifstream lines(args.out + "/" + file);
  std::stringstream toured;
  toured << lines.rdbuf();
  std::cout << toured.str();
  return toured.str();
}

// Esc on every screen; its lines checked against the keepers' list.
int runEscCheck(const Arguments& args) {
  const auto toured = runTour(args, "esc", "esc.txt");
  if (!toured) return 2;
  const bool clean = EscTour::check(*toured, args.escCheck, std::cout);
  std::cout << "screen-gallery: Esc " << (clean ? "closes every screen but those named" : "found the above") << "\n";
  return clean ? 0 : 1;
}

// Every screen brought up under an alert, which stays on top.
int runAlertCheck(const Arguments& args) {
  const auto toured = runTour(args, "alert", "alert.txt");
  if (!toured) return 2;
  const bool clean = AlertTour::check(*toured, std::cout);
  std::cout << "screen-gallery: an alert " << (clean ? "stays on top of every screen" : "found the above") << "\n";
  return clean ? 0 : 1;
}

// The text keys in every input of every screen.
int runTextKeysCheck(const Arguments& args) {
  const auto toured = runTour(args, "text-keys", "text-keys.txt");
  if (!toured) return 2;
  const bool clean = TextKeysTour::check(*toured, std::cout);
  std::cout << "screen-gallery: the text keys " << (clean ? "act in every input" : "found the above") << "\n";
  return clean ? 0 : 1;
}

// The wheel at the end of every timeline.
int runOlderPageCheck(const Arguments& args) {
  const auto toured = runTour(args, "older-page", "older-pages.txt");
  if (!toured) return 2;
  const bool clean = OlderPageTour::check(*toured, std::cout);
  std::cout << "screen-gallery: the wheel " << (clean ? "asks each older page once" : "found the above") << "\n";
  return clean ? 0 : 1;
}

int runParent(const Arguments& args) {
  std::filesystem::create_directories(args.out);
  veltrin::testing::ServiceFixture service;
  std::string error;
  if (!startService(service, args.hostileNames ? veltrin::testing::HostileNames::serviceArguments()
                                               : std::vector<std::string>{}))
    return 2;

  // Each theme in a program of its own, with a data home of its own, side by side.
  std::vector<std::unique_ptr<veltrin::testing::TempHome>> homes;
  std::map<pid_t, int> children;
  for (int theme : args.themes) {
    homes.push_back(std::make_unique<veltrin::testing::TempHome>());
    pid_t pid = spawnChild(args, theme);
    if (pid < 0) {
      std::cerr << "screen-gallery: cannot start the program for theme " << theme << "\n";
      return 2;
    }
    children[pid] = theme;
  }
  bool childrenOK = true;
  for (auto [pid, theme] : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::cerr << "screen-gallery: the program for theme " << theme << " ended with status " << status << "\n";
      childrenOK = false;
    }
  }

  if (args.hostileRows) return hostileRowsReport(args, childrenOK);
  if (args.hostileNames) return hostileNamesReport(args, childrenOK);

  IntendedFindings intended;
  if (!args.intended.empty() && !intended.load(args.intended, &error)) {
    std::cerr << "screen-gallery: " << error << "\n";
    return 2;
  }

  // What the children drew and found, less what the layouts mean.
  std::set<std::string> toured;
  std::string foundText;
  for (int theme : args.themes) {
    std::ifstream look(args.out + "/look-" + std::to_string(theme) + ".txt");
    for (std::string line; std::getline(look, line);) {
      if (line.rfind("toured ", 0) == 0) toured.insert(line.substr(7));
      else if (!intended.coversLine(line)) foundText += line + "\n";
    }
  }
  FindingBaseline found;
  if (!found.parse(foundText, &error)) {
    std::cerr << "screen-gallery: " << error << "\n";
    return 2;
  }
  std::vector<std::string> pictures;
  for (const auto& screen : ScreenCase::all())
    for (int theme : args.themes)
      for (bool portrait : args.portraits)
        if (std::string path = args.out + "/" + GalleryRun::screenName(screen.name, theme, portrait) + ".png";
            toured.count(GalleryRun::screenName(screen.name, theme, portrait)) && std::filesystem::exists(path))
          pictures.push_back(path);
  if (!pictures.empty() && !ContactSheet::write(pictures, args.out + "/contact-sheet.png", &error))
    std::cerr << "screen-gallery: " << error << "\n";
  {
    std::ofstream all(args.out + "/look-findings.txt", std::ios::trunc);
    for (const auto& line : found.lines()) all << line << "\n";
  }
  std::cout << "screen-gallery: " << pictures.size() << " pictures of " << ScreenCase::all().size() << " screens x "
            << args.themes.size() << " themes x " << args.portraits.size() << " orientations in " << args.out << "; "
            << found.size() << " look findings (" << intended.size() << " intended views left out)\n";
  if (!args.writeBaseline.empty()) {
    std::ofstream baseline(args.writeBaseline, std::ios::trunc);
    baseline << "# Look findings known on the screens: \"<screen> <check> <screen class> <view path>  # <issue> <detail>\".\n"
                "# A finding not listed fails ScreenGallery.LookChecksFindNothingNew; a line no longer found is printed\n"
                "# as stale. After mending a screen (or moving its views), write the list again with\n"
                "#   build/tools/screen-gallery/screen-gallery --write-baseline tests/screens/look-baseline.txt\n"
                "# and check that only the lines of what was mended went. What a layout means goes to look-intended.txt.\n";
    for (const auto& line : found.lines()) baseline << line << "\n";
  }
  int status = childrenOK ? 0 : 1;
  if (!args.check.empty()) {
    FindingBaseline baseline;
    if (!baseline.load(args.check, &error)) {
      std::cerr << "screen-gallery: " << error << "\n";
      return 2;
    }
    auto comparison = baseline.compare(found, toured);
    for (const auto& line : comparison.stale) std::cout << "stale (no longer found, remove it): " << line << "\n";
    for (const auto& line : comparison.added) std::cout << "NEW look finding: " << line << "\n";
    std::cout << "screen-gallery: " << comparison.added.size() << " new, " << comparison.stale.size() << " stale of "
              << baseline.size() << " known\n";
    if (!comparison.added.empty()) status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  platform::foundation::ProcessEnvironment::prepare();  // before any thread starts
  Arguments args;
  if (!parse(argc, argv, args)) {
    std::cerr << "usage: screen-gallery [--out FOLDER] [--only SCREEN,...] [--themes 0,1] [--check BASELINE] "
                 "[--orientations landscape,portrait] [--write-baseline FILE] [--intended FILE] [--hostile-rows] "
                 "[--hostile-names] | [--esc-check KEEPERS]\n";
    return 2;
  }
  if (args.child >= 0) return runChild(args);
  if (args.textKeysCheck) return runTextKeysCheck(args);
  if (args.alertCheck) return runAlertCheck(args);
  if (args.olderPageCheck) return runOlderPageCheck(args);
  return args.escCheck.empty() ? runParent(args) : runEscCheck(args);
}
