// A failed check of the undefined-behaviour sanitizer stops the process and
// names the source line: in the trap form the sanitizer build uses by
// default (the address sanitizer reports the trap, with handle_sigill, as
// the tests' launcher sets it) and in the form that calls the sanitizer's
// runtime (ORBISAN_UBSAN_TRAP=OFF).
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
namespace {

volatile int big = INT_MAX;

// A sum the compiler cannot work out beforehand.
int sum(int a, int b) { return a + b; }

// Exits 0 when the overflow went unnoticed (the sum wrapped).
void overflow() { std::exit(sum(big, 1) == INT_MIN ? 0 : 1); }

}  // namespace

TEST(SanitizerTrap, AFailedCheckStopsTheProcessAndNamesItsLine) {
  // The child runs this program again from the start, so that the
  // sanitizer reads the options set here.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* options = std::getenv("ASAN_OPTIONS");
  const std::string with = std::string(options ? options : "") + ":handle_sigill=1";
  setenv("ASAN_OPTIONS", with.c_str(), 1);
  EXPECT_DEATH(overflow(), "sanitizer_trap_test\\.cpp:[0-9]+");
}
#else
TEST(SanitizerTrap, AFailedCheckStopsTheProcessAndNamesItsLine) {
  GTEST_SKIP() << "no undefined-behaviour checks in this build: they run with the sanitizers (ORBISAN_SANITIZE=ON)";
}
#endif
