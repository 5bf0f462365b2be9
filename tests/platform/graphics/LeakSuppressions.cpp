// Pango and fontconfig keep font sets for the whole process in caches that the leak checker cannot see
// through; the text engine's font map lives as long as the program, so those are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpango-1.0.so\n";
}
