// The test programs' entry: every test runs headless, with SDL's dummy video and audio
// drivers, whether ctest starts it or a developer runs it by hand.
#include <gtest/gtest.h>

#include <cstdlib>

// Under LeakSanitizer: the MOD player inside SDL_mixer keeps a small allocation for the
// whole process after the music is freed; that leak is not the emulator's.
extern "C" const char *__lsan_default_suppressions() { return "leak:libmikmod\n"; }

int main(int argc, char **argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
