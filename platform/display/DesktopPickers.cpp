/*
 * Answers the picture, song and mail controllers through the desktop. install gives each
 * controller a presenter that waits for the next turn of the main run loop. For the pickers it
 * calls the current Chooser, and the path that comes back, or nothing for a cancel, becomes an
 * image, a movie address or a media item. Mail goes to the current MailHandOver as a mailto
 * address, joined by xdg-email arguments when there are attachments. Both functions are
 * replaceable and start out as the desktop's own.
 */
#include "platform/display/DesktopPickers.h"

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/display/DesktopOpener.h"
#include "platform/display/FrontWindow.h"
#include "platform/display/MailBodyText.h"
#include "platform/display/MailtoAddress.h"
#include "platform/display/ProgramLauncher.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UUID.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/MediaPickerController.h"

namespace platform::display {

namespace {

using Done = std::function<void(std::optional<std::string>)>;

constexpr std::size_t kMaxTagBytes = 1024;  // a tag longer than any title is cut
constexpr const char* kMailErrorDomain = "MFMailComposeErrorDomain";
constexpr int kChooserWidth = 800, kChooserHeight = 500, kChooserMargin = 40;

// The chooser is our own window around GTK's file chooser widget: the stock dialog's accept button does
// nothing while its location entry holds a typed path (only Enter took it), so Choose is ours to handle.
struct ChooserWindow {
  GtkWidget* window = nullptr;
  GtkWidget* files = nullptr;
  // Empty once an answer has been given, which is how Choose, Cancel, Escape and closing the
  // window are held to one answer between them.
  Done done;
};

// Answers once: the window goes and the answer reaches the run loop.
void answerChooser(ChooserWindow* chooser, std::optional<std::string> path) {
  if (!chooser->done) return;
  Done callback = std::move(chooser->done);
  // A moved-from std::function may still hold something, and the destroy handler tests this field,
  // so it is emptied explicitly.
  chooser->done = nullptr;
  // Posted rather than called, so that the callback runs after GTK's signal handling has unwound
  // and the window is gone.
  foundation::RunLoop::main().post([callback, path] { callback(path); });
  // Destroying the window runs the destroy handler, which deletes chooser; nothing may use it
  // after this line.
  gtk_window_destroy(GTK_WINDOW(chooser->window));
}

// Takes what is chosen (a row, or a path typed into the location entry). A folder is opened instead, and
// with nothing chosen the window stays.
void takeChosenFile(ChooserWindow* chooser) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GFile* file = gtk_file_chooser_get_file(GTK_FILE_CHOOSER(chooser->files));
  if (!file) return;
  // Without flags the query follows symbolic links, so a link to a folder is opened like the
  // folder itself.
  if (g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY) {
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser->files), file, nullptr);
    g_object_unref(file);
    return;
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  std::optional<std::string> path;
  // A file that has no local path gives null here; no answer is then sent and the window stays
  // open for another choice.
  if (char* local = g_file_get_path(file)) {
    path = local;
    g_free(local);
  }
  g_object_unref(file);
  if (path) answerChooser(chooser, path);
}

// Builds the window, wires its ways of closing to answerChooser or the destroy handler, and
// returns at once; done is called later, from the run loop.
void desktopChooser(DesktopPickers::Kind kind, Done done) {
  GtkWindow* parent = nullptr;
  GListModel* toplevels = gtk_window_get_toplevels();
  // Finds the first visible window to be the parent. This comes before the chooser's own window is
  // made, so the chooser cannot be found as its own parent. The list returns a new reference for
  // each item, which is released here because GTK keeps its toplevels alive.
  for (guint i = 0; i < g_list_model_get_n_items(toplevels) && !parent; ++i) {
    auto* window = GTK_WINDOW(g_list_model_get_item(toplevels, i));
    if (gtk_widget_get_visible(GTK_WIDGET(window))) parent = window;
    g_object_unref(window);
  }
  bool audio = kind == DesktopPickers::Kind::Audio;
  // Owned by the window from here on: the destroy handler below frees it.
  auto* chooser = new ChooserWindow{gtk_window_new(), nullptr, std::move(done)};
  GtkWindow* window = GTK_WINDOW(chooser->window);
  gtk_window_set_title(window, audio ? "Choose a Song" : "Choose a Photo");
  if (parent) gtk_window_set_transient_for(window, parent);
  gtk_window_set_modal(window, TRUE);
  // Within the program's window, upright too, so that it shows whole over it.
  int width = kChooserWidth, height = kChooserHeight;
  // A width of 0 means the parent has not been laid out, and the standard size is kept. Over a
  // parent of 600 by 900 the chooser becomes 560 by 500: the width is limited by the parent less
  // the margin, the height by its own standard.
  if (parent && gtk_widget_get_width(GTK_WIDGET(parent)) > 0) {
    width = std::min(width, gtk_widget_get_width(GTK_WIDGET(parent)) - kChooserMargin);
    height = std::min(height, gtk_widget_get_height(GTK_WIDGET(parent)) - kChooserMargin);
  }
  gtk_window_set_default_size(window, width, height);
  // Runs however the window goes away and is the one place that deletes the ChooserWindow. If
  // answerChooser came first, done is already empty and no second answer is sent.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
    auto* owner = static_cast<ChooserWindow*>(data);
    if (owner->done) {  // closed by the desktop: as cancelled
      Done callback = std::move(owner->done);
      foundation::RunLoop::main().post([callback] { callback(std::nullopt); });
    }
    delete owner;
  }), chooser);

  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  chooser->files = gtk_file_chooser_widget_new(GTK_FILE_CHOOSER_ACTION_OPEN);
  GtkFileFilter* filter = gtk_file_filter_new();
  if (audio) {
    gtk_file_filter_set_name(filter, "Audio");
    gtk_file_filter_add_mime_type(filter, "audio/*");
  } else {
    gtk_file_filter_set_name(filter, "Photos");
    for (const char* type : {"image/png", "image/jpeg", "image/gif"}) gtk_file_filter_add_mime_type(filter, type);
    if (kind == DesktopPickers::Kind::ImageOrMovie) gtk_file_filter_add_mime_type(filter, "video/*");
  }
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser->files), filter);
  // The file chooser holds its own reference to the filter, so ours is given back.
  g_object_unref(filter);
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_widget_set_vexpand(chooser->files, TRUE);

  GtkWidget* cancel = gtk_button_new_with_mnemonic("_Cancel");
  g_signal_connect(cancel, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
    answerChooser(static_cast<ChooserWindow*>(data), std::nullopt);
  }), chooser);
  GtkWidget* choose = gtk_button_new_with_mnemonic("_Choose");
  gtk_widget_add_css_class(choose, "suggested-action");
  g_signal_connect(choose, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
    takeChosenFile(static_cast<ChooserWindow*>(data));
  }), chooser);
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(buttons, GTK_ALIGN_END);
  gtk_widget_set_margin_top(buttons, 6);
  gtk_widget_set_margin_bottom(buttons, 6);
  gtk_widget_set_margin_end(buttons, 6);
  gtk_box_append(GTK_BOX(buttons), cancel);
  gtk_box_append(GTK_BOX(buttons), choose);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(column), chooser->files);
  gtk_box_append(GTK_BOX(column), buttons);
  gtk_window_set_child(window, column);
  // Enter (in the location entry or on a row) chooses; Escape cancels.
  gtk_window_set_default_widget(window, choose);
  GtkEventController* shortcuts = gtk_shortcut_controller_new();
  gtk_shortcut_controller_add_shortcut(
      GTK_SHORTCUT_CONTROLLER(shortcuts),
      gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_Escape, GdkModifierType(0)),
                       gtk_callback_action_new(+[](GtkWidget*, GVariant*, gpointer data) {
                         answerChooser(static_cast<ChooserWindow*>(data), std::nullopt);
                         // TRUE ends the handling of the key, as answerChooser has just destroyed
                         // the window it was pressed in.
                         return gboolean(TRUE);
                       }, chooser, nullptr)));
  gtk_widget_add_controller(chooser->window, shortcuts);
  FrontWindow::present(window);
}

// No arguments means no attachments, and the mailto address says it all. Otherwise the address is
// left aside, since the arguments carry the whole message and begin with the program's name.
bool desktopMail(const std::string& mailto, const std::vector<std::string>& arguments) {
  if (arguments.empty()) return DesktopOpener::open(mailto);
  // No shell: each field is one argument.
  return ProgramLauncher::start(arguments);
}

// Returns a reference to the stored function so that setChooser can replace it.
DesktopPickers::Chooser& chooser() {
  static DesktopPickers::Chooser current = desktopChooser;
  return current;
}

DesktopPickers::MailHandOver& mailHandOver() {
  static DesktopPickers::MailHandOver current = desktopMail;
  return current;
}

// Judged by the file's name alone, as no contents are passed: "clip.mp4" is a movie whatever it
// holds. An unknown type counts as no movie.
bool isMovieFile(const std::string& path) {
  gboolean uncertain = FALSE;
  char* type = g_content_type_guess(path.c_str(), nullptr, 0, &uncertain);
  char* mime = type ? g_content_type_get_mime_type(type) : nullptr;
  bool movie = mime && g_str_has_prefix(mime, "video/");
  g_free(mime);
  g_free(type);
  return movie;
}

// The image in `path`, when the file is small enough to read and decodes within the image limits.
graphics::Image readImage(const std::string& path) {
  std::error_code error;
  // The error_code form reports a missing or unreadable file without throwing.
  auto size = std::filesystem::file_size(path, error);
  // Checked before the buffer is made, so that a huge file is never allocated for or read. An
  // empty file is turned away here as well.
  if (error || size == 0 || size > DesktopPickers::kMaxImageFileBytes) return {};
  std::ifstream file(path, std::ios::binary);
  foundation::Data bytes(size);
  // A file that shrank since its size was taken gives a short read, and that too ends as a null
  // image.
  if (!file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size))) return {};
  return graphics::Image::decode(bytes);
}

// Ends in one answer to the picker: cancel, pickMovie or pickImage. The movie test applies only if
// the picker asked for movies; otherwise a video file is tried as a picture and ends in the alert.
void answerImagePicker(const std::shared_ptr<ui::ImagePickerController>& picker, const std::optional<std::string>& path,
                       bool movies) {
  if (!path) return picker->cancel();
  if (movies && isMovieFile(*path)) {
    if (auto url = foundation::URL::parse(std::string("file://") + *path)) return picker->pickMovie(*url);
    return picker->cancel();
  }
  graphics::Image image = readImage(*path);
  if (image.isNull()) {
    // The person chose a file on purpose: say why nothing came of it rather than cancel in silence.
    std::string name = std::filesystem::path(*path).filename().string();
    // A file name is plain bytes and need not be UTF-8; invalid bytes are replaced so that the
    // alert can show it.
    char* valid = g_utf8_make_valid(name.c_str(), gssize(name.size()));
    auto alert = std::make_shared<ui::AlertView>(
        "Not a Picture", std::string("“") + valid + "” could not be read as a picture.",
        std::weak_ptr<ui::AlertViewDelegate>(), "OK", std::vector<std::string>{});
    g_free(valid);
    alert->show();
    // The alert stands by itself; the picker still has to be told that nothing was chosen.
    return picker->cancel();
  }
  picker->pickImage(image);
}

// The cut counts bytes and may split a character, so the text is repaired afterwards: with 1023
// ASCII letters followed by "é", the first byte of "é" is kept and becomes a replacement
// character.
std::string tagText(const char* text) {
  std::string value(text, std::min(std::strlen(text), kMaxTagBytes));
  char* valid = g_utf8_make_valid(value.c_str(), gssize(value.size()));
  std::string result = valid;
  g_free(valid);
  return result;
}

// The song's tags as GStreamer reads them; the file's name stands in for a missing title.
ui::MediaItem mediaItemFor(const std::string& path) {
  ui::MediaItem item;
  // Set before anything can fail, so that the item has a title on each early way out: "song.mp3"
  // gives "song".
  item.title = tagText(std::filesystem::path(path).stem().string().c_str());
  if (!gst_init_check(nullptr, nullptr, nullptr)) return item;
  // The discovery below is synchronous; this timeout of five seconds bounds how long it can hold
  // up the caller.
  GstDiscoverer* discoverer = gst_discoverer_new(5 * GST_SECOND, nullptr);
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  // Without a discoverer or a file address the tags are skipped and the title from the file name
  // remains.
  GstDiscovererInfo* info = discoverer && uri ? gst_discoverer_discover_uri(discoverer, uri, nullptr) : nullptr;
  if (info) {
    // The tag list belongs to info, so it has to be read before info is released.
    if (const GstTagList* tags = gst_discoverer_info_get_tags(info)) {
      auto read = [tags](const char* tag, std::string& into) {
        gchar* value = nullptr;
        // A missing or empty tag leaves the field as it was, which is how the file's name survives
        // as the title.
        if (gst_tag_list_get_string(tags, tag, &value) && value && *value) into = tagText(value);
        g_free(value);
      };
      read(GST_TAG_TITLE, item.title);
      read(GST_TAG_ARTIST, item.artist);
      read(GST_TAG_ALBUM, item.albumTitle);
    }
    gst_discoverer_info_unref(info);
  }
  g_free(uri);
  if (discoverer) g_object_unref(discoverer);
  return item;
}

// An attachment's file name as the mail program will show it, never a path.
std::string attachmentName(const std::string& name, std::size_t index) {
  std::string base = std::filesystem::path(name).filename().string();
  // Names that would be no file of their own, or that start like an option, are numbered instead:
  // "photos/" has no last part and becomes "attachment-1" when it is first in the list, while
  // "a/b.png" is simply "b.png".
  if (base.empty() || base == "." || base == ".." || base[0] == '-') base = "attachment-" + std::to_string(index + 1);
  return base;
}

// Builds the address, saves any attachments to files and hands both over. Each way out calls
// finish once, so the sheet always learns how it ended.
void handOverMail(const std::shared_ptr<ui::MailComposeViewController>& sheet) {
  // A mail program takes its body from a mailto address or xdg-email as plain text: an HTML body goes as
  // the text its reader would see.
  MailtoAddress::Mail mail{sheet->toRecipients(), sheet->ccRecipients(), sheet->bccRecipients(), sheet->subject(),
                           sheet->isBodyHTML() ? MailBodyText::fromHTML(sheet->messageBody()) : sheet->messageBody()};
  std::optional<std::string> address = MailtoAddress::build(mail);
  std::vector<std::string> arguments;
  // The check is needed only with attachments, because without them the recipients travel inside
  // one mailto address and not as arguments.
  if (address && !sheet->attachments().empty()) {
    // xdg-email reads its options from the arguments: a recipient may not pass for one.
    for (const auto* list : {&mail.to, &mail.cc, &mail.bcc})
      for (const auto& recipient : *list)
        if (!recipient.empty() && recipient[0] == '-') address.reset();
  }
  if (!address) {
    sheet->finish(ui::MailComposeViewController::Failed,
                  foundation::Error(kMailErrorDomain, 1, "A recipient is not a valid address."));
    return;
  }
  if (!sheet->attachments().empty()) {
    // A new folder for each message, so that attachments of the same name from two messages do not
    // meet. It is not removed here, as the mail program may read the files after this function has
    // returned.
    std::filesystem::path folder = std::filesystem::path(foundation::Paths::temporaryDirectory()) /
                                   ("mail-" + foundation::UUID::create().string());
    std::error_code error;
    // A failure is not tested here: the files inside then cannot be opened, and the check after
    // the write reports it.
    std::filesystem::create_directories(folder, error);
    // With one copy recipient and one file the list becomes xdg-email --subject S --body B --cc C
    // --attach F, and then the main recipients.
    arguments = {"xdg-email", "--subject", mail.subject, "--body", mail.body};
    for (const auto& cc : mail.cc) arguments.insert(arguments.end(), {"--cc", cc});
    for (const auto& bcc : mail.bcc) arguments.insert(arguments.end(), {"--bcc", bcc});
    const auto& attachments = sheet->attachments();
    for (std::size_t i = 0; i < attachments.size(); ++i) {
      std::filesystem::path file = folder / attachmentName(attachments[i].fileName, i);
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(attachments[i].data.data()), std::streamsize(attachments[i].data.size()));
      // A stream that could not be opened is already in a failed state, so this one test covers
      // the opening too. The first failure ends the whole message.
      if (!out) {
        sheet->finish(ui::MailComposeViewController::Failed,
                      foundation::Error(kMailErrorDomain, 2, "The attachment could not be saved."));
        return;
      }
      arguments.insert(arguments.end(), {"--attach", file.string()});
    }
    // The main recipients have no option of their own; xdg-email takes them as the plain
    // arguments.
    arguments.insert(arguments.end(), mail.to.begin(), mail.to.end());
  }
  // Sent means that the hand-over was accepted. Whether the person then sends the message in the
  // mail program is not reported back.
  bool taken = mailHandOver() && mailHandOver()(*address, arguments);
  if (taken) sheet->finish(ui::MailComposeViewController::Sent);
  else sheet->finish(ui::MailComposeViewController::Failed,
                     foundation::Error(kMailErrorDomain, 3, "No mail program took the message."));
}

template <class Controller>
std::function<void(const std::shared_ptr<Controller>&)> onNextTurn(void (*answer)(const std::shared_ptr<Controller>&)) {
  // Answered after the appearance is over, as a person's answer would be.
  return [answer](const std::shared_ptr<Controller>& controller) {
    // The captured shared pointer keeps the controller alive until its turn comes.
    foundation::RunLoop::main().post([controller, answer] { answer(controller); });
  };
}

void presentImagePicker(const std::shared_ptr<ui::ImagePickerController>& picker) {
  const auto& types = picker->mediaTypes();
  // Worked out once and copied into the callback, so the answer is judged by the same media types
  // the chooser was opened for.
  bool movies = std::find(types.begin(), types.end(), ui::ImagePickerController::kMediaTypeMovie) != types.end();
  chooser()(movies ? DesktopPickers::Kind::ImageOrMovie : DesktopPickers::Kind::Image,
            [picker, movies](std::optional<std::string> path) { answerImagePicker(picker, path, movies); });
}

void presentMediaPicker(const std::shared_ptr<ui::MediaPickerController>& picker) {
  // The callback owns a share of the picker, which therefore lives for as long as the chooser is
  // open.
  chooser()(DesktopPickers::Kind::Audio, [picker](std::optional<std::string> path) {
    if (!path) return picker->cancel();
    // pick takes a list, and the chooser gives one song, so the list has a single item.
    picker->pick({mediaItemFor(*path)});
  });
}

}  // namespace

// Takes the place of whatever presenters were set before; they are not kept.
void DesktopPickers::install() {
  ui::ImagePickerController::setPresenter(onNextTurn<ui::ImagePickerController>(presentImagePicker));
  ui::MediaPickerController::setPresenter(onNextTurn<ui::MediaPickerController>(presentMediaPicker));
  ui::MailComposeViewController::setPresenter(onNextTurn<ui::MailComposeViewController>(handOverMail));
}

// Leaves the controllers without a presenter. A chooser that is already open holds its picker
// itself and still answers it.
void DesktopPickers::uninstall() {
  ui::ImagePickerController::setPresenter({});
  ui::MediaPickerController::setPresenter({});
  ui::MailComposeViewController::setPresenter({});
}

// An empty replacement brings back the desktop's chooser, so the stored function is never empty
// and the presenters call it without a test.
void DesktopPickers::setChooser(Chooser replacement) { chooser() = replacement ? std::move(replacement) : desktopChooser; }

// As with the chooser, an empty function restores the desktop's own hand-over.
void DesktopPickers::setMailHandOver(MailHandOver replacement) {
  mailHandOver() = replacement ? std::move(replacement) : desktopMail;
}

}  // namespace platform::display
