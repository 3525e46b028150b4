// The desktop stand-in of the handheld's scaled screen, tried through SDL's dummy driver:
// with the stretch forced on, every update or flip of the program's 384 x 216 surface shows
// exactly its part in the 960 x 544 window, nearest neighbour; left to itself on the dummy
// driver, the program gets SDL's own screen with no window at all.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <SDL.h>

#include "core/types.h"
#include "platform/platform_video.h"

namespace {

constexpr int screen_w = 384;
constexpr int screen_h = 216;

class PlatformVideo : public ::testing::Test {
 protected:
  SDL_Surface *screen = nullptr;

  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override {
    platform_free_screen(screen);
    platform_set_scaling(platform_scaling::automatic);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void open_scaled() {
    platform_set_scaling(platform_scaling::on);
    screen = platform_set_video_mode(screen_w, screen_h, 16, 0);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    ASSERT_NE(platform_window(), nullptr);
  }

  u16 &pixel(int x, int y) {
    return reinterpret_cast<u16 *>(static_cast<u8 *>(screen->pixels) + y * screen->pitch)[x];
  }
  // A picture in which no two neighbouring pixels, across or down, are alike.
  void paint(u32 seed) {
    for (int y = 0; y < screen_h; y++)
      for (int x = 0; x < screen_w; x++) pixel(x, y) = static_cast<u16>(((x * 73856093u) ^ (y * 19349663u) ^ seed) >> 7);
  }
  // The window's colour at (x, y), 8 bits a channel.
  static SDL_Color window_colour(int x, int y) {
    const SDL_Surface *w = platform_window();
    const u32 p = reinterpret_cast<const u32 *>(static_cast<const u8 *>(w->pixels) + y * w->pitch)[x];
    SDL_Color c{};
    SDL_GetRGB(p, w->format, &c.r, &c.g, &c.b);
    return c;
  }
  // A 16-bit pixel as the window shows it: each channel shifted up to 8 bits.
  static SDL_Color widened(u16 p) {
    SDL_Color c{};
    c.r = static_cast<Uint8>((p >> 11) << 3);
    c.g = static_cast<Uint8>(((p >> 5) & 0x3F) << 2);
    c.b = static_cast<Uint8>((p & 0x1F) << 3);
    return c;
  }
};

bool same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

TEST_F(PlatformVideo, TheDummyDriverGetsSdlsOwnScreenWithoutAWindow) {
  screen = platform_set_video_mode(screen_w, screen_h, 16, 0);
  ASSERT_NE(screen, nullptr) << SDL_GetError();
  EXPECT_EQ(screen, SDL_GetVideoSurface());
  EXPECT_EQ(screen->w, screen_w);
  EXPECT_EQ(screen->h, screen_h);
  EXPECT_EQ(platform_window(), nullptr);
}

TEST_F(PlatformVideo, TheProgramDrawsIntoItsOwnSurfaceShownInTheWindow) {
  open_scaled();
  EXPECT_NE(screen, SDL_GetVideoSurface());
  EXPECT_EQ(screen->w, screen_w);
  EXPECT_EQ(screen->h, screen_h);
  EXPECT_EQ(screen->format->BitsPerPixel, 16);
  EXPECT_EQ(platform_window(), SDL_GetVideoSurface());
  EXPECT_EQ(platform_window()->w, platform_window_width);
  EXPECT_EQ(platform_window()->h, platform_window_height);
  platform_free_screen(screen);
  screen = nullptr;
  EXPECT_EQ(platform_window(), nullptr);
}

TEST_F(PlatformVideo, ColoursAreWidenedByShifting) {
  open_scaled();
  const struct {
    u16 program;
    Uint8 r, g, b;
  } cases[] = {{0xFFFF, 248, 252, 248}, {0xF800, 248, 0, 0}, {0x07E0, 0, 252, 0}, {0x0821, 8, 4, 8}, {0, 0, 0, 0}};
  for (const auto &c : cases) {
    pixel(0, 0) = c.program;
    platform_update_rect(screen, 0, 0, 1, 1);
    const SDL_Color shown = window_colour(0, 0);
    EXPECT_TRUE(same(shown, SDL_Color{c.r, c.g, c.b, 0}))
        << std::hex << c.program << std::dec << ": " << int(shown.r) << "," << int(shown.g) << "," << int(shown.b);
  }
}

// Each step paints the whole surface afresh and then shows only a part of it: every window
// pixel whose nearest program pixel lies in that part shows the new picture, every other
// one still what it showed before.
TEST_F(PlatformVideo, AnUpdateShowsExactlyItsPartStretched) {
  open_scaled();
  struct step {
    bool flip;
    int x, y, w, h;  // the part given to the update (w and h 0: the whole)
    int px, py, pw, ph;  // the part of the surface it shows
  } steps[] = {
      {true, 0, 0, 0, 0, 0, 0, screen_w, screen_h},
      {false, 0, 100, 320, 10, 0, 100, 320, 10},   // a run of the machine's rows
      {false, 20, 176, 320, 40, 20, 176, 320, 40},  // the keyboard's place
      {false, 383, 215, 1, 1, 383, 215, 1, 1},      // the last pixel
      {false, 0, 0, 1, 1, 0, 0, 1, 1},
      {false, 350, 200, 100, 100, 350, 200, 34, 16},  // clipped to the surface
      {false, 0, 0, 0, 0, 0, 0, screen_w, screen_h},
      {true, 0, 0, 0, 0, 0, 0, screen_w, screen_h},
  };
  static u16 shown[screen_h][screen_w];  // the program pixel the window shows, by place
  for (int i = 0; i < static_cast<int>(sizeof steps / sizeof steps[0]); i++) {
    const step &s = steps[i];
    paint(0x9E3779B9u * static_cast<u32>(i + 1));
    for (int y = s.py; y < s.py + s.ph; y++)
      for (int x = s.px; x < s.px + s.pw; x++) shown[y][x] = pixel(x, y);
    if (s.flip) {
      EXPECT_EQ(platform_flip(screen), 0);
    } else {
      platform_update_rect(screen, s.x, s.y, s.w, s.h);
    }
    int wrong = 0;
    for (int wy = 0; wy < platform_window_height && wrong < 5; wy++) {
      const int y = wy * screen_h / platform_window_height;
      for (int wx = 0; wx < platform_window_width && wrong < 5; wx++) {
        const int x = wx * screen_w / platform_window_width;
        if (!same(window_colour(wx, wy), widened(shown[y][x]))) {
          const bool inside = x >= s.px && x < s.px + s.pw && y >= s.py && y < s.py + s.ph;
          ADD_FAILURE() << "step " << i << ": window (" << wx << ", " << wy << ") does not show the "
                        << (inside ? "new" : "earlier") << " pixel (" << x << ", " << y << ")";
          wrong++;
        }
      }
    }
  }
}

}  // namespace
