// Options of the sanitizers for every test program, read when it starts under the tsan or
// asan preset (and unused elsewhere).

// What Qt's own code reads and writes is not checked for races, as the suppressions file
// explains. A child that QProcess forks from the threaded test only runs exec, which the
// sanitizer would otherwise refuse.
extern "C" const char *__tsan_default_options() {
  return "ignore_noninstrumented_modules=1:die_after_fork=0:suppressions=" GRIVELLE_SOURCE_DIR
         "/tests/tsan_suppressions.txt";
}

// Fontconfig keeps its caches until the process ends; PulseAudio's client library, which
// Qt's media devices open, keeps its context and the blocks of its own allocator. Neither is
// the program's leak: every frame of those blocks lies in the library.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libpulse.so\n";
}
