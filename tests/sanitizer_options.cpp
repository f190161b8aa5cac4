// Options of the sanitizers for every test program, read when it starts under the tsan or
// asan preset (and unused elsewhere).

// Reports of data that Qt hands between threads are dropped, as the suppressions file
// explains. A child that QProcess forks from the threaded test only runs exec, which the
// sanitizer would otherwise refuse.
extern "C" const char *__tsan_default_options() {
  return "ignore_noninstrumented_modules=1:die_after_fork=0:suppressions=" GRIVELLE_SOURCE_DIR
         "/tests/tsan_suppressions.txt";
}

// Fontconfig keeps its caches until the process ends; they are not the program's leaks.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
