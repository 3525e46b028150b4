// The on-screen keyboard pictures: loaded up to the first missing key picture, drawn over
// the bottom of the machine picture and kept there through the machine's row pushes and the
// screen's blanking, and a missing keyboard picture said on the standard output.
#include <gtest/gtest.h>

#include <SDL.h>

#include <initializer_list>
#include <string>

#include "frontend/frontend_fixture.h"
#include "frontend/host_video.h"
#include "frontend/osk.h"
#include "platform/platform_video.h"

namespace {

// A small picture of one colour.
void save_picture(const std::string &path, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
  SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
  ASSERT_NE(s, nullptr);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
  ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
  SDL_FreeSurface(s);
}

class OnScreenKeyboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    host_screen = SDL_SetVideoMode(384, 216, 16, 0);
    ASSERT_NE(host_screen, nullptr) << SDL_GetError();
    SDL_FillRect(host_screen, nullptr, 0);
  }
  void TearDown() override {
    osk_unload();
    host_screen = nullptr;
    SDL_Quit();
  }
};

TEST_F(OnScreenKeyboard, LoadsKeyPicturesUpToTheFirstMissingOne) {
  frontend_test::start_folder folder(false);
  std::filesystem::create_directory("data");
  save_picture("data/vkbd.bmp", 40, 20, 255, 255, 255);
  for (int i = 0; i < 10; i++) save_picture("data/key" + std::to_string(i) + ".bmp", 8, 8, 10, 20, 30);
  save_picture("data/key11.bmp", 8, 8, 10, 20, 30);  // after the gap: never loaded

  ASSERT_EQ(osk_load(), 0);
  EXPECT_NE(osk_picture, nullptr);
  EXPECT_EQ(osk_key_pictures_loaded(), 10);
  for (int i = 10; i < osk_key_picture_count; i++) EXPECT_EQ(osk_key_pictures[i], nullptr) << i;

  // Drawn at (20, screen height - 40).
  const u16 *row = reinterpret_cast<const u16 *>(static_cast<const u8 *>(host_screen->pixels) + 176 * host_screen->pitch);
  EXPECT_EQ(row[20], 0xFFFF);
  EXPECT_EQ(row[59], 0xFFFF);
  EXPECT_EQ(row[19], 0);
  EXPECT_EQ(row[60], 0);

  osk_unload();
  EXPECT_EQ(osk_picture, nullptr);
  EXPECT_EQ(osk_key_pictures_loaded(), 0);
}

TEST_F(OnScreenKeyboard, AMissingKeyboardPictureIsSaidAndNothingLoads) {
  frontend_test::start_folder folder(false);
  std::filesystem::create_directory("data");
  save_picture("data/key0.bmp", 8, 8, 1, 2, 3);
  testing::internal::CaptureStdout();
  EXPECT_EQ(osk_load(), -1);
  const std::string said = testing::internal::GetCapturedStdout();
  EXPECT_EQ(said.rfind("Virtual Keyboard Bitmap Error: ", 0), 0u) << said;
  EXPECT_EQ(said.back(), '\n');
  EXPECT_EQ(osk_picture, nullptr);
  EXPECT_EQ(osk_key_pictures_loaded(), 0);
}

// The keyboard on the program's screen shown stretched in a window, as on a desktop: a
// 320 x 40 green keyboard at (20, 176) of the 384 x 216 screen, and a machine that writes
// red rows across the whole screen width, as its border lines do.
class KeyboardOverThePicture : public ::testing::Test {
 protected:
  frontend_test::start_folder folder{false};
  static constexpr u16 red = 0xF800;
  static constexpr u16 green = 0x07E0;

  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    platform_set_scaling(platform_scaling::on);
    host_screen = platform_set_video_mode(384, 216, 16, 0);
    ASSERT_NE(host_screen, nullptr) << SDL_GetError();
    ASSERT_EQ(open_machine_display(), 1);
    std::filesystem::create_directory("data");
    save_picture("data/vkbd.bmp", 320, 40, 0, 255, 0);
  }
  void TearDown() override {
    osk_unload();
    close_host_video();
    platform_set_scaling(platform_scaling::automatic);
    SDL_Quit();
  }

  static u16 host_pixel(int x, int y) {
    return reinterpret_cast<const u16 *>(static_cast<const u8 *>(host_screen->pixels) + y * host_screen->pitch)[x];
  }
  // The window's pixel at (x, y) as a 16-bit one.
  static u16 window_pixel(int x, int y) {
    const SDL_Surface *w = platform_window();
    const u32 p = reinterpret_cast<const u32 *>(static_cast<const u8 *>(w->pixels) + y * w->pitch)[x];
    Uint8 r, g, b;
    SDL_GetRGB(p, w->format, &r, &g, &b);
    return static_cast<u16>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
  }
  // The machine writes rows first..last and pushes them, as a frame's drawing does.
  static void machine_rows(int first, int last) {
    lock_host_screen();
    for (int y = first; y <= last; y++)
      for (int x = 0; x < host_screen->w; x++)
        reinterpret_cast<u16 *>(static_cast<u8 *>(host_screen->pixels) + y * host_screen->pitch)[x] = red;
    present_rows(first, last);
    unlock_host_screen();
  }

  // Places on the screen, the window place showing each (2.5 times across, 544 / 216 down),
  // and what both show.
  struct place {
    const char *what;
    int x, y;
    u16 screen, window;
  };
  static void expect_places(const char *when, std::initializer_list<place> places) {
    for (const place &p : places) {
      EXPECT_EQ(host_pixel(p.x, p.y), p.screen) << when << ": " << p.what << " on the screen";
      const int wx = (p.x * 2 + 1) * platform_window_width / (2 * 384);
      const int wy = (p.y * 2 + 1) * platform_window_height / (2 * 216);
      EXPECT_EQ(window_pixel(wx, wy), p.window) << when << ": " << p.what << " in the window";
    }
  }
};

TEST_F(KeyboardOverThePicture, StaysOverEveryRunOfRowsAndEveryBlanking) {
  ASSERT_EQ(osk_load(), 0);
  expect_places("loaded", {{"the keyboard", 100, 200, green, green},
                           {"the keyboard right of the machine's columns", 330, 180, green, green},
                           {"the screen above it", 100, 170, 0, 0}});

  machine_rows(150, 215);
  expect_places("rows 150-215 pushed", {{"the keyboard", 100, 200, green, green},
                                        {"its first row", 100, 176, green, green},
                                        {"its last row", 339, 215, green, green},
                                        {"its part right of the machine's columns", 330, 190, green, green},
                                        {"the machine above it", 100, 175, red, red},
                                        {"the machine left of it", 19, 200, red, red},
                                        {"the unshown columns beside it", 360, 200, red, 0},
                                        {"the unshown columns above it", 330, 160, red, 0}});

  machine_rows(0, 100);
  expect_places("rows 0-100 pushed", {{"the machine", 100, 50, red, red}, {"the keyboard", 100, 200, green, green}});

  blank_host_screen();
  expect_places("blanked", {{"the keyboard", 100, 200, green, green},
                            {"the machine above it", 100, 175, 0, 0},
                            {"the columns beside it", 360, 200, 0, 0}});
}

TEST_F(KeyboardOverThePicture, NothingIsDrawnWhileItIsHidden) {
  ASSERT_EQ(osk_load(), 0);
  osk_unload();
  machine_rows(150, 215);
  expect_places("hidden", {{"the machine where the keyboard was", 100, 200, red, red}});
}

}  // namespace
