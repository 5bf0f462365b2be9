#include "platform/display/ProgramLauncher.h"

#include <gio/gio.h>

#include <set>

#include "platform/foundation/ProcessEnvironment.h"

namespace platform::display {

namespace {

std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// A launch context whose programs get the person's environment: every name the program has now and the
// person had not is taken out, and every one of the person's is set to the person's value. An entry
// without '=' (execve allows one) names no variable to set: it is left as it stands.
GAppLaunchContext* personsLaunchContext() {
  GAppLaunchContext* context = g_app_launch_context_new();
  std::set<std::string> persons;
  for (const std::string& entry : foundation::ProcessEnvironment::persons()) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    std::string name = entry.substr(0, equals);
    persons.insert(name);
    g_app_launch_context_setenv(context, name.c_str(), entry.c_str() + equals + 1);
  }
  gchar** current = g_get_environ();
  for (gchar** entry = current; *entry; ++entry) {
    std::string name = nameOf(*entry);
    if (!persons.count(name)) g_app_launch_context_unsetenv(context, name.c_str());
  }
  g_strfreev(current);
  return context;
}

}  // namespace

bool ProgramLauncher::openWithDefault(const std::string& uri) {
  GAppLaunchContext* context = personsLaunchContext();
  GError* error = nullptr;
  gboolean launched = g_app_info_launch_default_for_uri(uri.c_str(), context, &error);
  if (error) g_error_free(error);
  g_object_unref(context);
  return launched;
}

bool ProgramLauncher::start(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return false;
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = foundation::ProcessEnvironment::persons();
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  return g_spawn_async(nullptr, argv.data(), envp.data(), GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                       nullptr, nullptr, nullptr, nullptr);
}

}  // namespace platform::display
