// The tests' main for programs that make sound players: once the tests have run and their
// results are written, the process ends without the libraries' exit-time teardown, where Qt
// Multimedia's sample cache can wait forever for a sound still being decoded and its
// PulseAudio connection can abort.

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(nullptr);
  ::_exit(result);
}
