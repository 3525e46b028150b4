// The menu pictures and sounds the build draws and composes: each loads the way the
// program loads it, in the size and layout the menus expect.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>
#include <string>

#include "frontend/frontend_fixture.h"
#include "frontend/menu_draw.h"

namespace {

std::string data_file(const char *name) { return (frontend_test::built_data_dir() / name).string(); }

SDL_Surface *load(const char *name) { return SDL_LoadBMP_RW(SDL_RWFromFile(data_file(name).c_str(), "rb"), 1); }

u32 pixel_rgb(SDL_Surface *s, int x, int y) {
  SDL_LockSurface(s);
  const u8 *p = static_cast<const u8 *>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
  u32 value = 0;
  std::memcpy(&value, p, s->format->BytesPerPixel);
  SDL_UnlockSurface(s);
  Uint8 r, g, b;
  SDL_GetRGB(value, s->format, &r, &g, &b);
  return (static_cast<u32>(r) << 16) | (static_cast<u32>(g) << 8) | b;
}

TEST(MenuData, PicturesHaveTheirSizes) {
  const struct {
    const char *name;
    int least_w, most_w, least_h, most_h;
  } pictures[] = {
      {"text.bmp", 536, 536, 8, 8},         // 67 glyphs of 8 x 8 in one row
      {"window.bmp", 32, 32, 24, 24},       // the window tile
      {"background.bmp", 1, 384, 1, 216},   // a tile of any size
      {"splash.bmp", 1, 384, 1, 216},       // centred on the menu
      {"vkbd.bmp", 1, 364, 1, 40},          // drawn at (20, height - 40)
  };
  for (const auto &p : pictures) {
    SDL_Surface *s = load(p.name);
    ASSERT_NE(s, nullptr) << p.name << ": " << SDL_GetError();
    EXPECT_GE(s->w, p.least_w) << p.name;
    EXPECT_LE(s->w, p.most_w) << p.name;
    EXPECT_GE(s->h, p.least_h) << p.name;
    EXPECT_LE(s->h, p.most_h) << p.name;
    SDL_FreeSurface(s);
  }
  for (int i = 0; i < 110; i++) {
    const std::string name = "key" + std::to_string(i) + ".bmp";
    SDL_Surface *s = load(name.c_str());
    ASSERT_NE(s, nullptr) << name;
    SDL_FreeSurface(s);
  }
}

// Black is the font's transparent colour: every glyph has pixels that are not black, and
// the first column of every cell (the gap between glyphs) is black.
TEST(MenuData, TheFontStripHoldsEveryGlyphOnBlack) {
  SDL_Surface *font = load("text.bmp");
  ASSERT_NE(font, nullptr);
  for (int g = 0; g < 67; g++) {
    int lit = 0;
    for (int y = 0; y < 8; y++) {
      EXPECT_EQ(pixel_rgb(font, g * 8, y), 0u) << "glyph " << g;
      for (int x = 1; x < 8; x++) lit += pixel_rgb(font, g * 8 + x, y) != 0;
    }
    EXPECT_GT(lit, 2) << "glyph " << g;
  }
  // '.' (64) is small, 'W' (32) is not.
  EXPECT_EQ(pixel_rgb(font, 64 * 8 + 3, 1), 0u);
  EXPECT_NE(pixel_rgb(font, 32 * 8 + 1, 0), 0u);
  SDL_FreeSurface(font);
}

TEST(MenuData, TheClickAndTheTuneLoadInTheMixer) {
  ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 1, 512), 0) << Mix_GetError();
  Mix_Chunk *click = Mix_LoadWAV_RW(SDL_RWFromFile(data_file("click.wav").c_str(), "rb"), 1);
  ASSERT_NE(click, nullptr) << Mix_GetError();
  EXPECT_GT(click->alen, 500u);
  EXPECT_LT(click->alen, 44100u);  // well under a second
  Mix_FreeChunk(click);

  Mix_Music *music = Mix_LoadMUS(data_file("music.mod").c_str());
  ASSERT_NE(music, nullptr) << Mix_GetError();
  EXPECT_EQ(Mix_GetMusicType(music), MUS_MOD);
  Mix_FreeMusic(music);
  Mix_CloseAudio();
  SDL_Quit();
}

}  // namespace
