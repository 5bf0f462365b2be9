// Programs the program starts for the person (the browser behind a link, the mail program behind the
// mail sheet) run in the person's environment as it was before the program began: none of the program's
// own settings (the bundled fonts, Cairo and no OpenGL, no translucent visuals, its startup notice) reach
// them, and what the person set, those names included, comes through as they set it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/display/DesktopOpener.h"
#include "platform/display/DesktopPickers.h"
#include "platform/display/WindowHost.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"
#include "platform/ui/MailComposeViewController.h"
#include "support/BoundedWait.h"
#include "support/EnvironmentEntries.h"
#include "support/LoopbackProcess.h"
#include "support/StandInDefaultPrograms.h"
#include "support/TestRerun.h"
#include "support/XvfbFixture.h"

namespace {

using namespace platform;
using veltrin::testing::LoopbackProcess;

// Set in the program's process started by the test (as a person's own variable, which comes through too).
constexpr const char* kLaunchChildVariable = "VELTRIN_LAUNCH_CHILD";
// What the program sets for itself at its start.
const char* const kProgramsOwn[] = {"FONTCONFIG_FILE", "GSK_RENDERER", "GDK_DEBUG", "XLIB_SKIP_ARGB_VISUALS"};
// The desktop's startup notice for the program, which is the program's own.
const std::map<std::string, std::string> kStartupNotice = {{"DESKTOP_STARTUP_ID", "menu-start_TIME42"},
                                                           {"XDG_ACTIVATION_TOKEN", "menu-token"}};
// An entry a person's environment may hold though it sets no variable.
constexpr const char* kEntryWithoutEquals = "VELTRIN_AN_ENTRY_WITHOUT_AN_EQUALS_SIGN";
// What a launcher or the stand-in's shell sets in a program's environment of its own accord.
const std::set<std::string> kSetByTheLaunch = {"GIO_LAUNCHED_DESKTOP_FILE", "GIO_LAUNCHED_DESKTOP_FILE_PID", "PWD",
                                                 "OLDPWD", "SHLVL", "_"};

class Finished : public ui::MailComposeViewControllerDelegate {
 public:
  void mailComposeControllerDidFinishWithResult(ui::MailComposeViewController&, int result,
                                                const std::optional<foundation::Error>&) override {
    results.push_back(result);
  }
  std::vector<int> results;
};

// A mail sheet as a person fills it and the display shows it; true once it has been handed over.
bool mailHandedOver(bool withAttachment) {
  auto finished = std::make_shared<Finished>();
  auto sheet = std::make_shared<ui::MailComposeViewController>();
  sheet->setMailComposeDelegate(finished);
  sheet->setToRecipients({"bob@example.com"});
  sheet->setSubject("Hello");
  if (withAttachment) sheet->addAttachmentData(foundation::Data{'P', 'N', 'G'}, "image/png", "photo.png");
  sheet->beginAppearanceTransition(true, false);
  sheet->endAppearanceTransition(false);
  foundation::RunLoop::main().runUntil([&] { return !finished->results.empty(); }, 30);
  return finished->results == std::vector<int>{ui::MailComposeViewController::Sent};
}

// The program's side, in a process started with the person's environment: the toolkit starts as the
// window's does, then a link is opened and two mails are handed over, each through the desktop's path.
void startEveryProgram() {
  ASSERT_TRUE(display::WindowHost::displayAvailable());
  display::DesktopOpener::install();
  display::DesktopPickers::install();
  EXPECT_TRUE(ui::Application::shared().openURL(*foundation::URL::parse("https://example.com/link")));
  EXPECT_TRUE(mailHandedOver(false)) << "the mailto: address to the default mail program";
  EXPECT_TRUE(mailHandedOver(true)) << "the mail with its attachment through xdg-email";
  display::DesktopPickers::uninstall();
}

TEST(ProgramLauncherTest, ProgramsStartedForThePersonGetThePersonsEnvironment) {
  if (std::getenv(kLaunchChildVariable)) return startEveryProgram();
  veltrin::testing::XvfbFixture screen;
  std::string error;
  ASSERT_TRUE(screen.start(&error)) << error;

  // Stand-ins for the person's browser, mail program and xdg-email write down the environment they got.
  const std::string folder = screen.folder() + "/person";
  for (const char* sub : {"/bin", "/none"}) std::filesystem::create_directories(folder + sub);
  const veltrin::testing::StandInDefaultPrograms programs(
      folder, "env -0 > \"" + folder + "/$1.tmp\" && mv \"" + folder + "/$1.tmp\" \"" + folder + "/$1.env\"\n",
      {{"link", "https"}, {"mail", "mailto"}});
  LoopbackProcess::writeFile(folder + "/bin/xdg-email", "#!/bin/sh\nexec '" + programs.recorder() + "' attachment\n");
  std::filesystem::permissions(folder + "/bin/xdg-email", std::filesystem::perms::owner_all);

  struct Person {
    const char* name;
    std::map<std::string, std::string> own;  // of the names the program sets for itself
  };
  const Person people[] = {
      {"sets none of the program's names", {}},
      {"sets every one to a value of their own",
       {{"FONTCONFIG_FILE", folder + "/persons-fonts.conf"},
        {"GSK_RENDERER", "ngl"},
        {"GDK_DEBUG", "nograbs"},
        {"XLIB_SKIP_ARGB_VISUALS", "yes"}}},
      {"names the program's renderer and flags of their own", {{"GSK_RENDERER", "cairo"}, {"GDK_DEBUG", "nograbs"}}},
  };
  const char* const paths[] = {"link", "mail", "attachment"};
  for (const Person& person : people) {
    SCOPED_TRACE(person.name);
    for (const char* path : paths) std::filesystem::remove(folder + "/" + path + ".env");
    // The person's environment: this test's, with the program's names as the person has them, the
    // desktop's default programs above, and the startup notice a menu gives the program.
    std::map<std::string, std::string> environment = veltrin::testing::environmentEntries();
    for (const char* name : kProgramsOwn) environment.erase(name);
    for (const auto& [name, value] : person.own) environment[name] = value;
    for (const auto& [name, value] : programs.environment()) environment[name] = value;
    environment["XDG_DATA_DIRS"] = folder + "/none";
    environment["XDG_CONFIG_DIRS"] = folder + "/none";
    environment["PATH"] = folder + "/bin:" + environment["PATH"];
    environment[kLaunchChildVariable] = "the person's own, with spaces";
    environment["PERSONS_OWN_SETTING"] = "kept = as set";
    std::vector<std::string> entries;
    for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
    for (const auto& [name, value] : kStartupNotice) entries.push_back(name + "=" + value);
    // An entry without '=', which execve passes on as it is.
    entries.push_back(kEntryWithoutEquals);

    veltrin::testing::TestRerun run = veltrin::testing::rerunCurrentTest(entries, folder + "/program.log");
    ASSERT_TRUE(run.ended) << run.output;
    ASSERT_EQ(run.status, 0) << run.output;

    for (const char* path : paths) {
      SCOPED_TRACE(path);
      std::string text;
      ASSERT_TRUE(veltrin::testing::waitUntil(
          [&] { return !(text = LoopbackProcess::readFile(folder + "/" + path + ".env")).empty(); }, 30))
          << "the stand-in was not started";
      // The entry without '=' comes as it stands, which the stand-in's shell drops: never made a variable
      // with a value (what lay past the entry's end).
      if (text.find(std::string(kEntryWithoutEquals) + "=") != std::string::npos)
        ADD_FAILURE() << "the entry without '=' was handed on as a variable";
      const std::map<std::string, std::string> got = veltrin::testing::environmentEntries(text);
      for (const auto& [name, value] : environment) {
        if (kSetByTheLaunch.count(name)) continue;
        auto it = got.find(name);
        if (it == got.end()) ADD_FAILURE() << name << " is missing";
        else EXPECT_EQ(it->second, value) << name;
      }
      for (const char* name : kProgramsOwn) {
        if (!person.own.count(name) && got.count(name)) ADD_FAILURE() << name << "=" << got.at(name) << " is the program's";
      }
      for (const auto& [name, value] : kStartupNotice) {
        if (got.count(name) && got.at(name) == value) ADD_FAILURE() << "the program's startup notice was handed on";
      }
      for (const auto& [name, value] : got) {
        const bool own = std::find(std::begin(kProgramsOwn), std::end(kProgramsOwn), name) != std::end(kProgramsOwn);
        if (!environment.count(name) && !own && !kSetByTheLaunch.count(name) && !kStartupNotice.count(name))
          ADD_FAILURE() << name << "=" << value << " is not the person's";
      }
    }
  }
}

}  // namespace
