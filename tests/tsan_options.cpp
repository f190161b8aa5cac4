// Options of ThreadSanitizer for every test program, read when it starts under the tsan
// preset (and unused elsewhere): reports of data that Qt hands between threads are
// dropped, as the suppressions file explains.
extern "C" const char *__tsan_default_options() {
  return "ignore_noninstrumented_modules=1:suppressions=" GRIVELLE_SOURCE_DIR
         "/tests/tsan_suppressions.txt";
}
