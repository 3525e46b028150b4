// The on-screen keyboard pictures: loaded up to the first missing key picture, drawn below
// the machine picture, and a missing keyboard picture said on the standard output.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "frontend/frontend_fixture.h"
#include "frontend/host_video.h"
#include "frontend/osk.h"

namespace {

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

  // A small picture of one colour.
  static void save_picture(const std::string &path, int w, int h, Uint8 r, Uint8 g, Uint8 b) {
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
    SDL_FreeSurface(s);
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

}  // namespace
