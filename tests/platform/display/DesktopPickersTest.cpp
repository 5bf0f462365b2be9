// The desktop behind the pickers and the mail sheet, with the chooser and the hand-over replaced by
// recorders: picked files are size-checked and decoded within limits (anything else cancels), songs
// carry their tags, and mail goes out as a mailto: address or through xdg-email with its attachments.
// The chooser itself is driven on a private X server by real X events from xdotool.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "DisplayTestLoop.h"
#include "XWindows.h"
#include "platform/display/DesktopPickers.h"
#include "platform/display/WindowHost.h"
#include "support/controls/WindowHostProbe.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/MediaPickerController.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "support/BoundedWait.h"
#include "support/LoopbackProcess.h"
#include "support/TempHome.h"
#include "support/XvfbFixture.h"
#include "support/XwdScreen.h"
#include "support/controls/ControlFinder.h"

// The leak checker's switches, when the sanitizers' runtime is linked in: the test's own code compiles without
// the sanitizers even in the sanitized build, so they are looked for at run time.
extern "C" {
__attribute__((weak)) void __lsan_disable();
__attribute__((weak)) void __lsan_enable();
}

namespace {

using namespace platform;
using display::DesktopPickers;

class Answers : public ui::ImagePickerControllerDelegate,
                public ui::MediaPickerControllerDelegate,
                public ui::MailComposeViewControllerDelegate {
 public:
  void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController&, const ui::PickedMedia& media) override {
    picked = media;
    ++answers;
  }
  void imagePickerControllerDidCancel(ui::ImagePickerController&) override {
    ++cancels;
    ++answers;
  }
  void mediaPickerDidPickMediaItems(ui::MediaPickerController&, const std::vector<ui::MediaItem>& items) override {
    songs = items;
    ++answers;
  }
  void mediaPickerDidCancel(ui::MediaPickerController&) override {
    ++cancels;
    ++answers;
  }
  void mailComposeControllerDidFinishWithResult(ui::MailComposeViewController&, int result,
                                                const std::optional<foundation::Error>&) override {
    mailResult = result;
    ++answers;
  }
  std::optional<ui::PickedMedia> picked;
  std::vector<ui::MediaItem> songs;
  int cancels = 0, answers = 0;
  int mailResult = -1;
};

class DesktopPickersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui::TestDriver::reset();
    DesktopPickers::install();
    DesktopPickers::setChooser([this](DesktopPickers::Kind kind, std::function<void(std::optional<std::string>)> done) {
      kinds_.push_back(kind);
      done(choice_);
    });
    DesktopPickers::setMailHandOver([this](const std::string& mailto, const std::vector<std::string>& arguments) {
      mailto_ = mailto;
      arguments_ = arguments;
      return mailTaken_;
    });
  }
  void TearDown() override {
    DesktopPickers::setChooser({});
    DesktopPickers::setMailHandOver({});
    DesktopPickers::uninstall();
    ui::TestDriver::reset();
  }
  // Shows `controller` as it would appear on screen and lets the turn after its appearance run.
  void appear(ui::ViewController& controller) {
    controller.beginAppearanceTransition(true, false);
    controller.endAppearanceTransition(false);
    int before = answers_->answers;
    foundation::RunLoop::main().runUntil([&] { return answers_->answers > before; }, 10);
  }
  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = home_.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  veltrin::testing::TempHome home_;
  std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();
  std::optional<std::string> choice_;
  std::vector<DesktopPickers::Kind> kinds_;
  bool mailTaken_ = true;
  std::string mailto_;
  std::vector<std::string> arguments_;
};

std::string png(int width, int height) {
  auto image = graphics::Image::create(width, height);
  auto bytes = image.encodePNG();
  return std::string(bytes.begin(), bytes.end());
}

// A PNG that claims 30000 × 30000 pixels: only its header, which is all the size check may read.
std::string hugePngHeader() {
  std::string header = png(1, 1);
  auto put = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) header[at + std::size_t(i)] = char(value >> (24 - 8 * i));
  };
  put(16, 30000);
  put(20, 30000);
  return header;
}

TEST_F(DesktopPickersTest, APickedPhotoIsDecodedWithinTheLimitsAndAnythingElseCancelsWithAnAlert) {
  std::string big = write("big.png", png(2, 2));
  std::filesystem::resize_file(big, DesktopPickers::kMaxImageFileBytes + 1);
  struct Case {
    const char* name;
    std::optional<std::string> path;
    bool picks;
  };
  const std::vector<Case> cases = {
      {"a photo", write("photo.png", png(40, 30)), true},
      {"cancelled", std::nullopt, false},
      {"broken bytes", write("broken.png", png(40, 30).substr(0, 60)), false},
      {"30000 x 30000", write("huge.png", hugePngHeader()), false},
      {"over the file limit", big, false},
      {"missing", home_.path() + "/missing.png", false},
      {"not an image", write("notes.png", "plain text"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setDelegate(answers_);
    answers_->picked.reset();
    answers_->cancels = 0;
    choice_ = c.path;
    appear(*picker);
    ASSERT_EQ(kinds_.back(), DesktopPickers::Kind::Image);
    EXPECT_EQ(answers_->picked.has_value(), c.picks);
    EXPECT_EQ(answers_->cancels, c.picks ? 0 : 1);
    if (c.picks) {
      ASSERT_TRUE(answers_->picked->originalImage);
      EXPECT_EQ(answers_->picked->originalImage->pixelWidth(), 40);
    }
    // A chosen file that gives no picture is named in an alert; a cancelled choice says nothing.
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), c.path && !c.picks ? 1u : 0u);
    for (const auto& alert : alerts) {
      EXPECT_EQ(alert->title(), "Not a Picture");
      std::string name = std::filesystem::path(*c.path).filename().string();
      EXPECT_EQ(alert->message(), "“" + name + "” could not be read as a picture.");
      EXPECT_TRUE(alert->tapButton("OK"));
    }
  }
}

TEST_F(DesktopPickersTest, APickerTakingFilmsHandsAFilmOverAsItsFile) {
  auto picker = std::make_shared<ui::ImagePickerController>();
  picker->setDelegate(answers_);
  picker->setMediaTypes({ui::ImagePickerController::kMediaTypeImage, ui::ImagePickerController::kMediaTypeMovie});
  choice_ = write("clip.mp4", "not really a film");
  appear(*picker);
  EXPECT_EQ(kinds_.back(), DesktopPickers::Kind::ImageOrMovie);
  ASSERT_TRUE(answers_->picked);
  EXPECT_EQ(answers_->picked->mediaType, ui::ImagePickerController::kMediaTypeMovie);
  ASSERT_TRUE(answers_->picked->mediaURL);
  EXPECT_EQ(answers_->picked->mediaURL->absoluteString(), "file://" + *choice_);
}

// In its popover the picker is not an empty panel: while the desktop's chooser is open its screen says
// so, and once the chooser has answered (a photo or a cancel) its button opens the chooser again.
TEST_F(DesktopPickersTest, ThePickersScreenSaysWhereToChooseAndOpensTheChooserAgain) {
  std::vector<std::function<void(std::optional<std::string>)>> open;
  DesktopPickers::setChooser([&](DesktopPickers::Kind kind, std::function<void(std::optional<std::string>)> done) {
    kinds_.push_back(kind);
    open.push_back(std::move(done));
  });
  auto window = std::make_shared<ui::Window>();
  window->makeKeyAndVisible();
  auto picker = std::make_shared<ui::ImagePickerController>();
  picker->setDelegate(answers_);
  auto popover = std::make_shared<ui::Popover>(picker);
  popover->presentPopoverFromRect(ui::Rect(20, 400, 44, 44), window.get(), ui::Popover::ArrowAny, false);
  auto runUntil = [](const std::function<bool()>& done) { foundation::RunLoop::main().runUntil(done, 10); };
  runUntil([&] { return open.size() == 1; });
  ASSERT_EQ(open.size(), 1u) << "the chooser opens when the picker appears";
  EXPECT_EQ(picker->topViewController()->title(), "Photos");

  auto button = [&] { return veltrin::testing::ControlFinder::byTitle(*window, "Choose a Photo"); };
  struct Step {
    const char* name;
    std::optional<std::string> answer;
    bool picks;
  } steps[] = {{"a photo", write("photo.png", png(40, 30)), true}, {"cancelled", std::nullopt, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_TRUE(picker->isChoosing());
    EXPECT_EQ(picker->statusLabel()->text(), ui::ImagePickerController::kChoosingText);
    ASSERT_TRUE(button());
    EXPECT_FALSE(picker->chooseButton()->isEnabled()) << "one chooser at a time";
    std::size_t pending = open.size();
    button().tap();
    while (foundation::RunLoop::main().runOnce(0)) {
    }
    EXPECT_EQ(open.size(), pending);

    int before = answers_->answers;
    auto done = std::move(open.back());
    done(step.answer);
    runUntil([&] { return answers_->answers > before; });
    EXPECT_EQ(answers_->picked.has_value(), step.picks);
    EXPECT_FALSE(picker->isChoosing());
    EXPECT_EQ(picker->statusLabel()->text(), "");
    EXPECT_TRUE(picker->chooseButton()->isEnabled());
    EXPECT_TRUE(popover->isPopoverVisible()) << "the popover stays for further picks";

    std::size_t asked = open.size();
    button().tap();
    runUntil([&] { return open.size() > asked; });
    EXPECT_EQ(open.size(), asked + 1) << "the button opens the chooser again";
    answers_->picked.reset();
  }
  popover->dismissPopoverAnimated(false);
  int before = answers_->answers;
  open.back()(std::nullopt);
  runUntil([&] { return answers_->answers > before; });
  ui::ViewController::windowWillGoAway(*window);
}

TEST_F(DesktopPickersTest, ASongCarriesItsTagsOrItsFileName) {
  auto picker = std::make_shared<ui::MediaPickerController>();
  picker->setDelegate(answers_);
  std::string song = home_.path() + "/Morning Song.wav";
  std::filesystem::copy_file(foundation::Paths::resourcePath("birdsound.wav"), song);
  choice_ = song;
  appear(*picker);
  EXPECT_EQ(kinds_.back(), DesktopPickers::Kind::Audio);
  ASSERT_EQ(answers_->songs.size(), 1u);
  EXPECT_EQ(answers_->songs[0].title, "Morning Song");

  choice_.reset();
  auto again = std::make_shared<ui::MediaPickerController>();
  again->setDelegate(answers_);
  appear(*again);
  EXPECT_EQ(answers_->cancels, 1);
}

TEST_F(DesktopPickersTest, MailGoesToTheDesktopAsAMailtoAddressOrWithItsAttachmentsThroughXdgEmail) {
  auto sheet = std::make_shared<ui::MailComposeViewController>();
  sheet->setMailComposeDelegate(answers_);
  sheet->setToRecipients({"bob@example.com"});
  sheet->setSubject("Grüße & more");
  sheet->setMessageBody("line one\nline two?", false);
  appear(*sheet);
  EXPECT_EQ(answers_->mailResult, ui::MailComposeViewController::Sent);
  EXPECT_EQ(mailto_, "mailto:bob@example.com?subject=Gr%C3%BC%C3%9Fe%20%26%20more&body=line%20one%0D%0Aline%20two%3F");
  EXPECT_TRUE(arguments_.empty());

  auto attached = std::make_shared<ui::MailComposeViewController>();
  attached->setMailComposeDelegate(answers_);
  attached->setToRecipients({"bob@example.com"});
  attached->setCcRecipients({"carol@example.com"});
  attached->setSubject("Photo");
  attached->addAttachmentData(foundation::Data{'P', 'N', 'G'}, "image/png", "../../etc/photo.png");
  appear(*attached);
  EXPECT_EQ(answers_->mailResult, ui::MailComposeViewController::Sent);
  ASSERT_GE(arguments_.size(), 9u);
  EXPECT_EQ(arguments_[0], "xdg-email");
  auto attach = std::find(arguments_.begin(), arguments_.end(), "--attach");
  ASSERT_NE(attach, arguments_.end());
  std::string file = *(attach + 1);
  EXPECT_EQ(std::filesystem::path(file).filename(), "photo.png");
  EXPECT_EQ(file.rfind(foundation::Paths::temporaryDirectory(), 0), 0u);
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PNG");
  EXPECT_EQ(arguments_.back(), "bob@example.com");
  EXPECT_NE(std::find(arguments_.begin(), arguments_.end(), "carol@example.com"), arguments_.end());
}

TEST_F(DesktopPickersTest, MailWithARefusedRecipientOrThatNothingTakesFails) {
  struct Case {
    const char* name;
    std::vector<std::string> to;
    bool attachment;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"line feed", {"bob@example.com\nBcc: eve@example.com"}, false, true},
      {"carriage return", {"bob@example.com\r"}, false, true},
      {"question mark", {"bob@example.com?cc=eve@example.com"}, false, true},
      {"option-like recipient with an attachment", {"--attach=/etc/passwd"}, true, true},
      {"nothing takes it", {"bob@example.com"}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    mailto_.clear();
    mailTaken_ = c.taken;
    auto sheet = std::make_shared<ui::MailComposeViewController>();
    sheet->setMailComposeDelegate(answers_);
    sheet->setToRecipients(c.to);
    if (c.attachment) sheet->addAttachmentData(foundation::Data{'x'}, "text/plain", "x.txt");
    appear(*sheet);
    EXPECT_EQ(answers_->mailResult, ui::MailComposeViewController::Failed);
    EXPECT_EQ(mailto_.empty(), c.taken);
  }
}

using veltrin::testing::pumpUntil;
using veltrin::testing::runCommand;

GtkWindow* chooserWindow() {
  GtkWindow* found = nullptr;
  GListModel* toplevels = gtk_window_get_toplevels();
  for (guint i = 0; i < g_list_model_get_n_items(toplevels) && !found; ++i) {
    auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, i));
    const char* title = gtk_window_get_title(window);
    if (title && std::string(title) == "Choose a Photo" && gtk_widget_get_mapped(GTK_WIDGET(window))) found = window;
    g_object_unref(window);
  }
  return found;
}

GtkWidget* buttonLabelled(GtkWidget* widget, const std::string& label) {
  if (GTK_IS_BUTTON(widget)) {
    const char* text = gtk_button_get_label(GTK_BUTTON(widget));
    if (text && label == text) return widget;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child; child = gtk_widget_get_next_sibling(child))
    if (GtkWidget* found = buttonLabelled(child, label)) return found;
  return nullptr;
}

// What a stretch of a window shows on the X server: how many of its pixels are dark as a label's text, how
// many light as a button's face or a list's ground, and how many colours there are. An undrawn window is
// one colour.
struct Ink {
  int dark = 0, light = 0, colours = 0;
};

Ink inkOf(const std::vector<std::uint32_t>& pixels) {
  Ink ink;
  std::set<std::uint32_t> seen;
  for (std::uint32_t pixel : pixels) {
    int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
    int brightest = std::max({r, g, b});
    ink.dark += brightest < 0x70;
    ink.light += std::min({r, g, b}) > 0xD0;
    seen.insert(pixel);
  }
  ink.colours = int(seen.size());
  return ink;
}

// The rectangle of the chooser's button labelled `label` (or its file chooser, for "") in its X window's
// coordinates, as {x, y, width, height}; empty while it has none. Main thread only.
std::vector<int> chooserPart(const std::string& label) {
  GtkWindow* window = chooserWindow();
  if (!window) return {};
  GtkWidget* part = nullptr;
  if (label.empty()) {
    for (GtkWidget* at = gtk_widget_get_first_child(GTK_WIDGET(window)); at && !part; at = gtk_widget_get_first_child(at))
      if (GTK_IS_FILE_CHOOSER(at)) part = at;
  } else {
    part = buttonLabelled(GTK_WIDGET(window), label);
  }
  graphene_rect_t bounds;
  if (!part || !gtk_widget_compute_bounds(part, GTK_WIDGET(window), &bounds)) return {};
  double surfaceX = 0, surfaceY = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(window), &surfaceX, &surfaceY);
  return {int(bounds.origin.x + surfaceX), int(bounds.origin.y + surfaceY), int(bounds.size.width),
          int(bounds.size.height)};
}

std::string chooserWindowId() {
  std::string id = runCommand("xdotool search --onlyvisible --name '^Choose a Photo$'");
  return id.substr(0, id.find('\n'));
}

// A click at a point of the chooser's window, in its X window's coordinates.
void clickIn(GtkWindow* window, double x, double y) {
  double surfaceX = 0, surfaceY = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(window), &surfaceX, &surfaceY);
  runCommand("xdotool mousemove --window " + chooserWindowId() + " " + std::to_string(int(x + surfaceX)) + " " +
             std::to_string(int(y + surfaceY)) + " click 1");
}

void clickButton(GtkWindow* window, const std::string& label) {
  GtkWidget* button = buttonLabelled(GTK_WIDGET(window), label);
  ASSERT_TRUE(button) << label;
  graphene_rect_t bounds;
  ASSERT_TRUE(gtk_widget_compute_bounds(button, GTK_WIDGET(window), &bounds));
  clickIn(window, bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2);
}

// While a path is typed into the chooser, its location entry completes it from the folder, and that
// completion now and then leaks a string of its own inside the toolkit. The leak checker looks away from
// what the toolkit's thread (the calling one) allocates meanwhile; without the sanitizers' runtime (see the
// declarations above) this does nothing.
void toolkitLeaksIgnored(bool ignored) {
  if (!__lsan_disable || !__lsan_enable) return;
  if (ignored) __lsan_disable();
  else __lsan_enable();
}

struct ToolkitLeaksIgnored {
  ToolkitLeaksIgnored() { toolkitLeaksIgnored(true); }
  ~ToolkitLeaksIgnored() { toolkitLeaksIgnored(false); }
};

using DesktopChooserTest = veltrin::testing::PrivateDisplayTest;

TEST_F(DesktopChooserTest, ATypedPathIsTakenByAClickOnChooseAndCancelCancels) {
  std::string photo = home_.path() + "/photo.png";
  std::ofstream(photo, std::ios::binary) << png(40, 30);
  DesktopPickers::install();
  auto answers = std::make_shared<Answers>();
  struct Case {
    const char* name;
    const char* button;
    bool picks;
  } cases[] = {{"typed path, Choose", "_Choose", true}, {"Cancel", "_Cancel", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->setDelegate(answers);
    answers->picked.reset();
    int before = answers->answers;
    picker->beginAppearanceTransition(true, false);
    picker->endAppearanceTransition(false);
    ASSERT_TRUE(pumpUntil([] { return chooserWindow() != nullptr; }, 30)) << "the chooser did not show";
    GtkWindow* window = chooserWindow();
    ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_width(GTK_WIDGET(window)) > 0 && !chooserWindowId().empty(); }, 30))
        << "the chooser has no X window";
    // A click on the list's empty part gives the window the keyboard; typing a path opens the location entry.
    clickIn(window, gtk_widget_get_width(GTK_WIDGET(window)) * 0.6, gtk_widget_get_height(GTK_WIDGET(window)) * 0.6);
    std::string id = chooserWindowId();
    runCommand("xdotool windowfocus " + id);
    ASSERT_TRUE(pumpUntil([&] { return runCommand("xdotool getwindowfocus") == id && gtk_window_is_active(window); }, 30))
        << "the chooser did not take the keyboard";
    {
      ToolkitLeaksIgnored typing;
      runCommand("xdotool type --delay 20 '" + photo + "'");
      ASSERT_TRUE(pumpUntil([&] {
        GtkWidget* focus = gtk_window_get_focus(window);
        return focus && GTK_IS_TEXT(focus) && gtk_editable_get_text(GTK_EDITABLE(focus)) == photo;
      }, 30)) << "the path did not reach the location entry";
    }
    clickButton(window, c.button);
    ASSERT_TRUE(pumpUntil([&] { return answers->answers > before; }, 30)) << "the chooser did not answer";
    EXPECT_EQ(answers->picked.has_value(), c.picks);
    if (c.picks) {
      ASSERT_TRUE(answers->picked->originalImage);
      EXPECT_EQ(answers->picked->originalImage->pixelWidth(), 40);
    }
    EXPECT_TRUE(pumpUntil([] { return chooserWindow() == nullptr; }, 30)) << "the chooser stayed";
  }
  DesktopPickers::uninstall();
  ui::TestDriver::reset();
}

// The program's window runs; a click on its button shows the picker in a popover as the composer does.
// The chooser it opens must be where a person sees it without a window manager to put it there: mapped
// over the program's window, shown on the screen in front of it while that window keeps redrawing, and
// holding the keyboard, so a typed path and Enter pick.
TEST_F(DesktopChooserTest, OpensOverTheProgramsWindowOnTopWithTheKeyboard) {
  std::string photo = home_.path() + "/photo.png";
  std::ofstream(photo, std::ios::binary) << png(40, 30);
  DesktopPickers::install();

  auto& app = ui::Application::shared();
  // Lying on its side as the program starts, so the chooser lies wholly over the program's window.
  app.setStatusBarOrientation(3, false, 0);
  ui::Device::current().setOrientation(3);
  auto window = std::make_shared<ui::Window>();
  window->setBackgroundColor(graphics::Color::white());
  auto attach = std::make_shared<ui::Button>(ui::Rect(100, 600, 200, 44), ui::Button::Type::RoundedRect);
  attach->setTitle("Attach", ui::Control::Normal);
  auto answers = std::make_shared<Answers>();
  auto picker = std::make_shared<ui::ImagePickerController>();
  picker->setDelegate(answers);
  std::shared_ptr<ui::Popover> popover;
  attach->addTarget(std::weak_ptr<void>(), [&](ui::Control&) {
    popover = std::make_shared<ui::Popover>(picker);
    popover->presentPopoverFromRect(attach->frame(), window.get(), ui::Popover::ArrowAny, false);
  }, ui::Control::TouchUpInside);
  window->addSubview(attach);
  window->makeKeyAndVisible();
  app.launch();

  display::WindowHost host(app, display::DisplayOptions{});
  std::atomic<int> picked{0};
  std::string failure;
  veltrin::testing::XWindowState program, chooser;
  Ink cancelInk, filesInk;
  std::thread driver([&] {
    using veltrin::testing::waitUntil;
    std::string programId = veltrin::testing::findProgramWindow();
    ui::Point at{-1, -1};
    bool aimed = !programId.empty() && waitUntil([&] {
      foundation::RunLoop::performOnMain([&] { veltrin::testing::WindowHostProbe(host).windowPointFor({200, 622}, &at); }, true);
      return at.x >= 0;
    }, 30);
    if (!aimed) {
      failure = "the program's window did not show";
    } else {
      runCommand("xdotool mousemove --window " + programId + " " + std::to_string(int(at.x)) + " " +
                 std::to_string(int(at.y)) + " click 1");
      std::string chooserId;
      // Mapped over the program's window and with the keyboard, within the patience.
      bool placed = waitUntil([&] {
        if (chooserId.empty()) chooserId = chooserWindowId();
        program = veltrin::testing::xWindowState(programId);
        chooser = veltrin::testing::xWindowState(chooserId);
        return chooser.viewable && chooser.focused &&
               chooser.x >= program.x && chooser.y >= program.y &&
               chooser.x + chooser.width <= program.x + program.width &&
               chooser.y + chooser.height <= program.y + program.height;
      }, 30);
      if (!placed) failure = "the chooser is not mapped over the program's window with the keyboard";
      // And shown: on the screen as xwd -root captures it, its buttons' labels and its file chooser
      // (places, column heads) show where the chooser is, not the program's window nor one colour.
      bool drawn = placed && waitUntil([&] {
        std::vector<int> cancel, files;
        foundation::RunLoop::performOnMain([&] {
          cancel = chooserPart("_Cancel");
          files = chooserPart("");
        }, true);
        if (cancel.size() != 4 || files.size() != 4) return false;
        chooser = veltrin::testing::xWindowState(chooserId);
        std::string error;
        cancelInk = inkOf(veltrin::testing::xwdScreen(chooser.x + cancel[0], chooser.y + cancel[1], cancel[2], cancel[3], &error));
        filesInk = inkOf(veltrin::testing::xwdScreen(chooser.x + files[0], chooser.y + files[1], files[2], files[3], &error));
        return cancelInk.dark >= 15 && cancelInk.light * 2 >= cancel[2] * cancel[3] && filesInk.dark >= 100 &&
               filesInk.colours >= 8;
      }, 30);
      if (placed && !drawn) failure = "the chooser does not show on the screen";
      // Typed where the keyboard is, with nothing aimed at the chooser: the path and Enter pick the photo.
      foundation::RunLoop::performOnMain([] { toolkitLeaksIgnored(true); }, true);
      runCommand("xdotool type --delay 20 '" + photo + "'");
      runCommand("xdotool key Return");
      if (!waitUntil([&] {
            foundation::RunLoop::performOnMain([&] { picked = answers->picked ? 1 : 0; }, true);
            return picked.load() == 1;
          }, 30) && failure.empty())
        failure = "the typed path did not reach the chooser";
      foundation::RunLoop::performOnMain([] { toolkitLeaksIgnored(false); }, true);
    }
    foundation::RunLoop::performOnMain([] { display::WindowHost::requestQuit(); }, false);
  });
  EXPECT_EQ(host.run(), 0);
  driver.join();
  EXPECT_TRUE(failure.empty()) << failure << " (chooser " << chooser.width << "x" << chooser.height << "+" << chooser.x
                               << "+" << chooser.y << " stacked " << chooser.stackIndex << " viewable "
                               << chooser.viewable << " focused " << chooser.focused << "; program " << program.width
                               << "x" << program.height << "+" << program.x << "+" << program.y << " stacked "
                               << program.stackIndex << "; Cancel: " << cancelInk.dark << " dark, "
                               << cancelInk.light << " light; files: " << filesInk.dark << " dark, "
                               << filesInk.colours << " colours)";
  ASSERT_TRUE(answers->picked);
  ASSERT_TRUE(answers->picked->originalImage);
  EXPECT_EQ(answers->picked->originalImage->pixelWidth(), 40);
  if (popover) popover->dismissPopoverAnimated(false);
  DesktopPickers::uninstall();
}

}  // namespace
