// Compiled into every test program: gives the tests the build's folders even when they run outside
// CTest (which passes only VELTRIN_RESOURCES), without overriding what the caller set.
#include <cstdlib>

namespace {

__attribute__((constructor)) void setTestEnvironment() {
  ::setenv("VELTRIN_RESOURCES", VELTRIN_TEST_RESOURCES, 0);
  ::setenv("VELTRIN_BUILD_DIR", VELTRIN_TEST_BUILD_DIR, 0);
  ::setenv("VELTRIN_SOURCE_DIR", VELTRIN_TEST_SOURCE_DIR, 0);
  // The toolkit's settings (the file chooser keeps its last folder and size there) stay in memory: a
  // test leaves the user's settings alone and needs no session bus to store them.
  ::setenv("GSETTINGS_BACKEND", "memory", 0);
}

}  // namespace

// Pango and fontconfig keep font sets for the whole process in caches the leak checker cannot see
// through; the text engine's font map lives as long as the program, so those are not our leaks. The web
// engine's script runtime keeps its own process-wide tables the same way.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libjavascriptcoregtk-6.0.so\n"
         // A name lookup runs on its own detached thread; one still waiting on the resolver when the
         // process ends leaves the C library's per-thread resolver state behind.
         "leak:__res_context_send\n";
}
