#pragma once
// Every name the program sets or removes in its own environment, changed in one step at the start of
// `main`, before any thread runs. The C library's environment is not safe to change while another thread
// reads it: adding a name may move the table, and removing one shifts the entries after it, so a thread
// reading meanwhile (fontconfig, the time zone, the web engine's start) may crash or miss a name. GTK
// starts while the launch's own threads run. Its library takes DESKTOP_STARTUP_ID out as it loads (no
// thread runs then) and ends that notice itself; its start would take XDG_ACTIVATION_TOKEN out, beside the
// threads: the token is taken here instead (as the id, should it still be there) and handed to the first
// window, which ends the notice with it.
#include <string>
#include <vector>

namespace platform::foundation {

class ProcessEnvironment {
 public:
  // Names the bundled font setup in FONTCONFIG_FILE (the web engine's processes read it there),
  // GSK_RENDERER "cairo" unless another renderer is named, and GDK_DEBUG with
  // "gl-disable" for GTK's start (see WindowHost::startToolkitAhead); takes out the startup notice. Once
  // per process; later calls do nothing.
  static void prepare();
  static bool prepared();

  // The environment as the person started the program with it, before prepare changed a name, less the
  // startup notice (the program's own, ended by its first window): "NAME=value" entries, for every
  // program the program starts for the person (ProgramLauncher). The current environment until prepared.
  static std::vector<std::string> persons();

  // Puts GDK_DEBUG back to the person's value once GTK has read it, so that the program's own later
  // processes (the web engine's) read no flags of ours. The name stays (empty when the person had none):
  // only its value is replaced, which moves nothing another thread may be reading.
  static void toolkitStarted();

  // The desktop's startup notice for the first window: the activation token on Wayland, the X startup id
  // on X11; "" when the program was not started with one.
  static std::string startupNotice(bool wayland);

  // The bundled fontconfig setup as an absolute path (fontconfig reads relative names against its own
  // folder), or empty when the resources lack it.
  static std::string bundledFontSetup();

  static constexpr const char* kStartupIdName = "DESKTOP_STARTUP_ID";
  static constexpr const char* kActivationTokenName = "XDG_ACTIVATION_TOKEN";
};

}  // namespace platform::foundation
