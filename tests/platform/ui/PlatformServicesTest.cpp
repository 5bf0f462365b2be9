// The small services screens call on: pasteboards, system sounds, the string table, the pickers and the
// mail composer.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImagePickerController.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MediaPickerController.h"
#include "platform/ui/MusicPlayerController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/StringTable.h"
#include "platform/ui/SystemSound.h"
#include "support/TempHome.h"

namespace platform::ui {
namespace {

TEST(PasteboardTest, GeneralAndNamedBoardsKeepTheirOwnText) {
  // The boards are shared by the whole process, so the test empties them before it starts and
  // again when it is done.
  Pasteboard::reset();
  auto& general = Pasteboard::generalPasteboard();
  EXPECT_FALSE(general.string());
  general.setString("http://example.com/a");
  EXPECT_EQ(general.string(), "http://example.com/a");

  // With false the lookup does not create a missing board and gives null; with true it makes one,
  // and later lookups return that same object.
  EXPECT_EQ(Pasteboard::pasteboardWithName("snippets", false), nullptr);
  auto* named = Pasteboard::pasteboardWithName("snippets", true);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(Pasteboard::pasteboardWithName("snippets", false), named);
  named->setStrings({"one", "two"});
  // A board holding several strings answers `string()` with the first of them.
  EXPECT_EQ(named->string(), "one");
  EXPECT_EQ(general.string(), "http://example.com/a");
  Pasteboard::removePasteboardWithName("snippets");
  EXPECT_EQ(Pasteboard::pasteboardWithName("snippets", false), nullptr);
  Pasteboard::reset();
}

TEST(SystemSoundTest, PlaysAreRecordedUntilTheSoundIsDisposed) {
  veltrin::testing::TempHome home;
  std::string path = home.path() + "/birdsound.wav";
  std::ofstream(path) << "RIFF";
  // The list of played sounds is static and would otherwise still hold what ran before.
  SystemSound::clearPlayedSounds();
  SystemSound::SoundID id = 0, missing = 0;
  EXPECT_EQ(SystemSound::createSystemSoundID(path, id), SystemSound::kNoError);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(SystemSound::createSystemSoundID(home.path() + "/none.wav", missing), SystemSound::kFileNotFound);
  // A failed creation leaves the id at 0, and playing that id below records nothing.
  EXPECT_EQ(missing, 0u);
  SystemSound::playSystemSound(id);
  SystemSound::playSystemSound(missing);
  EXPECT_EQ(SystemSound::disposeSystemSoundID(id), SystemSound::kNoError);
  SystemSound::playSystemSound(id);
  // Three plays were requested, but only the first used a live sound: the second had id 0 and the
  // third came after the disposal.
  EXPECT_EQ(SystemSound::playedSounds(), (std::vector<std::string>{path}));
}

TEST(StringTableTest, ReadsTheFileFormatAndFallsBackToTheKey) {
  std::map<std::string, std::string> entries;
  // The text opens with a UTF-8 byte order mark, which the parser has to skip along with both
  // kinds of comment. The literal is split after \x96 because the f that follows would be read as
  // another hex digit.
  EXPECT_TRUE(StringTable::parse("\xEF\xBB\xBF/* Browser */\n\"Open\" = \"\xC3\x96" "ffnen\";\n// line\n"
                                 "\"Quote \\\"x\\\"\" = \"Line\\nTwo\";",
                                 entries));
  EXPECT_EQ(entries["Open"], "\xC3\x96" "ffnen");
  EXPECT_EQ(entries["Quote \"x\""], "Line\nTwo");
  // In turn: no closing semicolon, no equals sign, a string left open, a comment left open, and a
  // key without quotes.
  for (const char* broken : {"\"a\" = \"b\"", "\"a\" \"b\";", "\"a\" = \"b", "/* open", "a = b;"}) {
    std::map<std::string, std::string> partial;
    std::string error;
    EXPECT_FALSE(StringTable::parse(std::string("\"kept\" = \"yes\";\n") + broken, partial, &error)) << broken;
    // Parsing stops at the fault but does not take back the entries read before it, so a caller
    // may hold a partly filled map after a failure.
    EXPECT_EQ(partial["kept"], "yes");
    EXPECT_FALSE(error.empty());
  }
  StringTable::setTable("Localizable", {{"Cancel", "Abbrechen"}});
  EXPECT_EQ(StringTable::localizedString("Cancel"), "Abbrechen");
  // A key that the table lacks is returned as its own text.
  EXPECT_EQ(StringTable::localizedString("FailedLoadingpage!"), "FailedLoadingpage!");
  // The table is static, so the German entry would otherwise stay for later tests.
  StringTable::reset();
}

// One object is the delegate of three controllers, so a single list shows their callbacks in the
// order they came.
struct PickerRecorder : ImagePickerControllerDelegate, MediaPickerControllerDelegate, MailComposeViewControllerDelegate {
  std::vector<std::string> events;
  void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&, const PickedMedia& media) override {
    events.push_back(media.mediaType + (media.editedImage ? " edited" : "") + (media.originalImage ? " original" : ""));
  }
  void imagePickerControllerDidCancel(ImagePickerController&) override { events.push_back("cancel picker"); }
  void mediaPickerDidPickMediaItems(MediaPickerController&, const std::vector<MediaItem>& items) override {
    // `front()` needs at least one item, so this delegate relies on never being told of an empty
    // pick.
    events.push_back("songs " + std::to_string(items.size()) + " " + items.front().title);
  }
  void mailComposeControllerDidFinishWithResult(MailComposeViewController&, int result,
                                                const std::optional<foundation::Error>& error) override {
    events.push_back("mail " + std::to_string(result) + (error ? " error" : ""));
  }
};

TEST(PickerTest, PicksAndResultsAreInjectedAndReachTheDelegates) {
  auto recorder = std::make_shared<PickerRecorder>();
  EXPECT_FALSE(ImagePickerController::isSourceTypeAvailable(ImagePickerController::Camera));
  auto picker = std::make_shared<ImagePickerController>();
  picker->setDelegate(recorder);
  // A source that is not available is refused, and the setter reports it by returning false.
  EXPECT_FALSE(picker->setSourceType(ImagePickerController::Camera));
  ImagePickerController::setSourceTypeAvailable(ImagePickerController::Camera, true);
  EXPECT_TRUE(picker->setSourceType(ImagePickerController::Camera));
  // Availability is a static setting, so it goes back to its initial value once the picker has its
  // source.
  ImagePickerController::setSourceTypeAvailable(ImagePickerController::Camera, false);
  picker->setAllowsEditing(true);
  // With editing allowed, the delegate is given an edited image as well as the original.
  picker->pickImage(Image());
  picker->cancel();

  auto songs = std::make_shared<MediaPickerController>(MediaPickerController::Music);
  songs->setDelegate(recorder);
  // Two songs are offered, yet the event reads "songs 1 Song": this picker was not set to take
  // several, so it delivers the first alone.
  songs->pick({{"Song", "Artist", ""}, {"Other", "", ""}});
  MusicPlayerController::iPodMusicPlayer().setNowPlayingItem(MediaItem{"Now", "Band", ""});
  EXPECT_EQ(MusicPlayerController::iPodMusicPlayer().nowPlayingItem()->artist, "Band");
  // The player is shared, so its current item is cleared before the test moves on.
  MusicPlayerController::iPodMusicPlayer().setNowPlayingItem(std::nullopt);

  auto mail = std::make_shared<MailComposeViewController>();
  mail->setMailComposeDelegate(recorder);
  mail->setSubject("Tweet from @bob");
  mail->setMessageBody("<b>hi</b>", true);
  mail->addAttachmentData({1, 2, 3}, "image/jpeg", "photo.jpg");
  // The composer's visible screen takes its title from the subject.
  EXPECT_EQ(mail->topViewController()->title(), "Tweet from @bob");
  EXPECT_TRUE(mail->isBodyHTML());
  EXPECT_EQ(mail->attachments().front().fileName, "photo.jpg");
  mail->finish(MailComposeViewController::Failed, foundation::Error("MFMailComposeErrorDomain", 1, "failed"));
  // `Failed` has the value 3, which is also the number in the recorded "mail 3 error".
  EXPECT_EQ(mail->result(), 3);

  EXPECT_EQ(recorder->events, (std::vector<std::string>{"public.image edited original", "cancel picker", "songs 1 Song",
                                                        "mail 3 error"}));
}

}  // namespace
}  // namespace platform::ui
