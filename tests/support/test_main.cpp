// The test programs' entry. The tests of the SDL front-end run it with SDL's dummy video and
// audio drivers, whether ctest starts them or a developer runs them by hand; every other
// test program runs the machine on the headless host and knows nothing of SDL.
#include <gtest/gtest.h>

#include <cstdlib>

#ifdef VORNALI_SDL_DUMMY_DRIVERS
// Under LeakSanitizer: the MOD player inside SDL_mixer keeps a small allocation for the
// whole process after the music is freed; that leak is not the emulator's.
extern "C" const char *__lsan_default_suppressions() { return "leak:libmikmod\n"; }
#endif

int main(int argc, char **argv) {
#ifdef VORNALI_SDL_DUMMY_DRIVERS
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
