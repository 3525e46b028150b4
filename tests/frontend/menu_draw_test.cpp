// The menus' drawing kit: the colours file, the font's glyphs and bars, window geometry,
// brightening, and the backdrop's scroll, credits and pulse. Drawing goes into surfaces made
// here, with a font whose every glyph is one solid colour (its index + 1).
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "frontend/frontend_fixture.h"
#include "frontend/host_video.h"
#include "frontend/menu_draw.h"

namespace {

// ---------------------------------------------------------------------------------------
// Colours file
// ---------------------------------------------------------------------------------------

std::vector<menu_rgb> parse_text(const std::string &text) {
  // The parser reads from a FILE, so the text passes through a temporary one. Without the rewind,
  // reading would begin at the end and find nothing.
  std::FILE *f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::rewind(f);
  menu_rgb out[menu_colour_count];
  parse_menu_colours(f, out);
  std::fclose(f);
  return std::vector<menu_rgb>(out, out + menu_colour_count);
}

// Puts all the colours into one string, each with a space after it, so a single comparison covers
// the whole set. The expected strings need that last space too.
std::string as_text(const std::vector<menu_rgb> &colours) {
  std::string s;
  for (const menu_rgb &c : colours)
    s += std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + " ";
  return s;
}

// The last two lines hold values wider than a byte: 0x1FF gives 255, 0x100 gives 0 and 0xABCDEF12
// gives 0x12, which is 18.
const std::string good_file =
    "menu_inv_color=0x01,0x02,0x03\n"
    "menu_win0_color=0x10,0x20,0x30\n"
    "menu_win1_color=0xA0,0xB0,0xC0\n"
    "menu_barra0_color=0xff,0x0,0x7\n"
    "menu_barra1_color=0x1FF,0x100,0xABCDEF12\n";

// A line's position decides which colour name is expected there, and a line that does not match
// leaves that colour at its default without moving the later ones. Values need the 0x prefix:
// 16,32,48 in decimal is refused, while 0x10,0x20,0x30 gives the same numbers and is taken.
TEST(MenuColours, GoodAndMalformedLines) {
  const struct {
    const char *name;
    std::string text;
    const char *colours;
  } cases[] = {
      {"all five read; only the low 8 bits count", good_file, "1,2,3 16,32,48 160,176,192 255,0,7 255,0,18 "},
      {"CR LF line ends", "menu_inv_color=0x01,0x02,0x03\r\nmenu_win0_color=0x10,0x20,0x30\r\n",
       "1,2,3 16,32,48 32,16,16 48,32,32 80,64,64 "},
      {"a malformed second line keeps its default",
       "menu_inv_color=0x01,0x02,0x03\nmenu_win0_color=16,32,48\nmenu_win1_color=0xA0,0xB0,0xC0\n",
       "1,2,3 16,8,8 160,176,192 48,32,32 80,64,64 "},
      {"a missing value", "menu_inv_color=0x01,0x02\n", "32,32,64 16,8,8 32,16,16 48,32,32 80,64,64 "},
      {"text after the values", "menu_inv_color=0x01,0x02,0x03 extra\n", "32,32,64 16,8,8 32,16,16 48,32,32 80,64,64 "},
      {"lines out of order match nothing",
       "menu_win0_color=0x10,0x20,0x30\nmenu_inv_color=0x01,0x02,0x03\n",
       "32,32,64 16,8,8 32,16,16 48,32,32 80,64,64 "},
      {"an empty line takes a colour's place",
       "menu_inv_color=0x01,0x02,0x03\n\nmenu_win1_color=0xA0,0xB0,0xC0\n",
       "1,2,3 16,8,8 160,176,192 48,32,32 80,64,64 "},
      {"an over-long line is malformed and does not shift the next ones",
       "menu_inv_color=0x01,0x02,0x03" + std::string(400, ' ') + "\nmenu_win0_color=0x10,0x20,0x30\n",
       "32,32,64 16,32,48 32,16,16 48,32,32 80,64,64 "},
      {"a line without its end at the end of the file", "menu_inv_color=0x01,0x02,0x03",
       "1,2,3 16,8,8 32,16,16 48,32,32 80,64,64 "},
      {"an empty file", "", "32,32,64 16,8,8 32,16,16 48,32,32 80,64,64 "},
  };
  for (const auto &c : cases) EXPECT_EQ(as_text(parse_text(c.text)), c.colours) << c.name;
}

TEST(MenuColours, WithoutTheFileTheDefaultsApply) {
  // Starting from zeros shows that the failing call itself fills in the defaults, besides
  // returning -1.
  menu_rgb out[menu_colour_count] = {};
  EXPECT_EQ(read_menu_colours("/nonexistent/colors.txt", out), -1);
  EXPECT_EQ(as_text(std::vector<menu_rgb>(out, out + menu_colour_count)),
            "32,32,64 16,8,8 32,16,16 48,32,32 80,64,64 ");
}

TEST(MenuColours, TheProjectsFileReadsWhole) {
  menu_rgb out[menu_colour_count];
  ASSERT_EQ(read_menu_colours(VORNALI_SOURCE_DIR "/data/colors.txt", out), 0);
  // Every line matched: none of the colours is its default.
  menu_rgb defaults[menu_colour_count];
  default_menu_colours(defaults);
  // A colour counts as unread if all three of its channels equal the default, so giving a colour
  // its default value in the project's file makes this test fail.
  for (int i = 0; i < menu_colour_count; i++)
    EXPECT_FALSE(out[i].r == defaults[i].r && out[i].g == defaults[i].g && out[i].b == defaults[i].b) << i;
}

// ---------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------

class MenuDrawing : public ::testing::Test {
 protected:
  // Differs from the frame, shadow, bar and highlight colours set below, so a pixel's value tells
  // which step drew it.
  static constexpr u16 tile_colour = 0x1234;

  // The reset comes first so that scroll, credits and pulse begin at their initial values; the
  // surfaces and colours are then put in place. The backdrop test calls this a second time to
  // start the pulse afresh.
  void SetUp() override {
    reset_menu_drawing();
    menu_surface = make_surface(384, 216);
    menu_font = make_surface(67 * 8, 8);
    for (int g = 0; g < 67; g++) {
      SDL_Rect cell = {static_cast<Sint16>(g * 8), 0, 8, 8};
      // The raw pixel is the index plus one, so even glyph 0 differs from the empty surface: 'A',
      // glyph 10, shows as 11.
      SDL_FillRect(menu_font, &cell, static_cast<Uint32>(g + 1));
    }
    menu_window_tile = make_surface(32, 24);
    SDL_FillRect(menu_window_tile, nullptr, tile_colour);
    menu_barra0_color = 0x7777;
    menu_inv_color = 0x5555;
    // The base colour is the one the pulse darkens from and the other is the result in use, so
    // both start equal.
    menu_win0_color = menu_win0_base = SDL_MapRGB(menu_surface->format, 100, 100, 100);
    menu_win1_color = menu_win1_base = SDL_MapRGB(menu_surface->format, 200, 200, 200);
    SDL_FillRect(menu_surface, nullptr, 0);
  }
  void TearDown() override { reset_menu_drawing(); }

  static SDL_Surface *make_surface(int w, int h) {
    // The masks give five bits of red, six of green and five of blue. The pixel reader and the
    // brightening test rely on this 16-bit layout.
    SDL_Surface *s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0);
    EXPECT_NE(s, nullptr);
    return s;
  }
  static u16 pixel(SDL_Surface *s, int x, int y) {
    // The pitch is in bytes, so the row is added before the cast and only x counts in 16-bit
    // pixels.
    return reinterpret_cast<const u16 *>(static_cast<const u8 *>(s->pixels) + y * s->pitch)[x];
  }
};

TEST_F(MenuDrawing, GlyphsAndBarsAdvanceEightPixels) {
  // The strip runs digits, capitals, small letters, then signs: 'A' is 10, 'a' is 36 and ')' is
  // the last at 66. A character without a glyph gives -1.
  EXPECT_EQ(glyph_index('A'), 10);
  EXPECT_EQ(glyph_index('b'), 37);
  EXPECT_EQ(glyph_index(')'), 66);
  EXPECT_EQ(glyph_index(' '), -1);
  // Column 2, row 3 is pixel (16, 24), and each character takes eight pixels, even the space: the
  // '9' is the sixth, at 16 + 5 * 8 = 56.
  draw_glyph_text(2, 3, "A-b_ 9");
  const int y = 24;
  EXPECT_EQ(pixel(menu_surface, 16 + 4, y + 4), 11);  // glyph 10
  // The dash is a bar on the cell's fourth pixel row, drawn in the bar colour and not taken from
  // the font.
  for (int x = 24; x < 32; x++) {
    EXPECT_EQ(pixel(menu_surface, x, y + 3), 0x7777);
    EXPECT_EQ(pixel(menu_surface, x, y + 2), 0);
  }
  EXPECT_EQ(pixel(menu_surface, 32 + 4, y + 4), 38);  // glyph 37
  // The underscore is the same bar on the cell's last row.
  for (int x = 40; x < 48; x++) {
    EXPECT_EQ(pixel(menu_surface, x, y + 7), 0x7777);
    EXPECT_EQ(pixel(menu_surface, x, y + 3), 0);
  }
  EXPECT_EQ(pixel(menu_surface, 48 + 4, y + 4), 0);   // the space draws nothing
  EXPECT_EQ(pixel(menu_surface, 56 + 4, y + 4), 10);  // glyph 9
}

TEST_F(MenuDrawing, HighlightedTextHasABoxAround) {
  draw_text_highlighted(10, 10, "ab");
  // The text starts at pixel (80, 80), so a box two pixels larger on each side covers 78 to 97
  // across and 78 to 89 down; the next pixel each way is untouched.
  EXPECT_EQ(pixel(menu_surface, 78, 78), 0x5555);   // 8 * 10 - 2
  EXPECT_EQ(pixel(menu_surface, 97, 89), 0x5555);   // box of 8 * 2 + 4 by 12
  EXPECT_EQ(pixel(menu_surface, 98, 89), 0);
  EXPECT_EQ(pixel(menu_surface, 97, 90), 0);
  EXPECT_EQ(pixel(menu_surface, 81, 81), 37);       // the text over it
}

TEST_F(MenuDrawing, WindowGeometry) {
  // Only whole tiles are laid: 250 / 32 gives 7 and 64 / 24 gives 2, so the tiled area is 224 by
  // 48 and smaller than the size asked for.
  draw_menu_window(54, 110, 250, 64, "--- ERROR ---");
  // Tiles: 7 x 2 of 32 x 24 at (48, 104).
  EXPECT_EQ(pixel(menu_surface, 48, 104), tile_colour);
  EXPECT_EQ(pixel(menu_surface, 48 + 224 - 1, 104 + 48 - 1), tile_colour);
  EXPECT_NE(pixel(menu_surface, 48 + 224, 120), tile_colour);
  EXPECT_NE(pixel(menu_surface, 60, 104 + 48), tile_colour);
  // Frame and shadow around them.
  EXPECT_EQ(pixel(menu_surface, 46, 94), SDL_MapRGB(menu_surface->format, 200, 200, 200));
  // The frame above and to the left has the win1 colour; the shadow beyond the lower right corner
  // has win0.
  EXPECT_EQ(pixel(menu_surface, 48 + 224 + 8, 104 + 48 + 8), SDL_MapRGB(menu_surface->format, 100, 100, 100));
  // "OOO" at text cell (6, 12), the 13-character title from column 13 on the same row.
  EXPECT_EQ(pixel(menu_surface, 6 * 8 + 4, 96 + 4), glyph_index('O') + 1);
  // Column 13 centres the title over the 28 columns of tiles that begin at column 6: 6 + (28 - 13)
  // / 2 = 13. Its first character is a dash, hence the bar colour, and the 'E' is four columns on.
  EXPECT_EQ(pixel(menu_surface, 13 * 8, 96 + 3), 0x7777);
  EXPECT_EQ(pixel(menu_surface, 17 * 8 + 4, 96 + 4), glyph_index('E') + 1);
}

TEST_F(MenuDrawing, BrighteningStopsAtEachFieldsTop) {
  SDL_Surface *s = make_surface(4, 2);
  // Red 30, green 10 and blue 0 as raw field values. Adding 16 makes red stop at 31, green 26 and
  // blue 16. Without the stop, red would overflow its field and blue or green could spill into the
  // neighbour above.
  SDL_FillRect(s, nullptr, (30u << 11) | (10u << 5) | 0u);
  brighten_surface(s, 0);
  EXPECT_EQ(pixel(s, 3, 1), (30u << 11) | (10u << 5));
  brighten_surface(s, 16);
  EXPECT_EQ(pixel(s, 0, 0), (31u << 11) | (26u << 5) | 16u);
  EXPECT_EQ(pixel(s, 3, 1), (31u << 11) | (26u << 5) | 16u);
  brighten_surface(s, 200);
  EXPECT_EQ(pixel(s, 2, 1), 0xFFFF);
  SDL_FreeSurface(s);
}

TEST_F(MenuDrawing, BackdropScrollCreditsAndPulse) {
  draw_menu_backdrop();
  EXPECT_EQ(backdrop_offset_x, -384);
  EXPECT_EQ(backdrop_offset_y, -216);
  EXPECT_EQ(credits_x, 329);
  draw_menu_backdrop();
  // Both offsets move by one pixel a drawing.
  EXPECT_EQ(backdrop_offset_x, -383);
  EXPECT_EQ(backdrop_offset_y, -215);

  // The step to -1501 is still taken; the drawing that finds -1501 puts the line back to 330
  // instead of moving it.
  credits_x = -1500;
  draw_menu_backdrop();
  EXPECT_EQ(credits_x, -1501);
  draw_menu_backdrop();
  EXPECT_EQ(credits_x, 330);
  // At eight pixels a character the line is 1480 wide, so at -1501 it has wholly left the screen.
  // A longer text would need a lower turning point.
  EXPECT_EQ(std::string(menu_credits_line).size(), 185u);

  // The pulse as each drawing uses it: up by two to 24, 24 twice, down to 0, 0 twice.
  reset_menu_drawing();
  // Makes the surfaces and colours again, which the following drawings need.
  SetUp();
  std::vector<int> used;
  for (int i = 0; i < 28; i++) {
    // Read before the drawing, because the drawing steps the pulse for the next one.
    used.push_back(pulse_amount);
    draw_menu_backdrop();
  }
  const std::vector<int> expected = {0,  2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 24,
                                     22, 20, 18, 16, 14, 12, 10, 8,  6,  4,  2,  0,  0,  2};
  EXPECT_EQ(used, expected);
  // The window colours darken by the pulse: the frame by all of it, the shadow by an eighth.
  pulse_amount = 24;
  // Sets the pulse at its top and falling, so the next drawing uses 24: the frame loses 24 and the
  // shadow 24 / 8 = 3.
  pulse_falling = 1;
  draw_menu_backdrop();
  Uint8 r, g, b;
  SDL_GetRGB(menu_win1_color, menu_surface->format, &r, &g, &b);
  Uint8 r0, g0, b0;
  // The base is read back through the surface's format, since five bits cannot hold 200 exactly;
  // the tolerance of 8 is about one step of such a channel.
  SDL_GetRGB(menu_win1_base, menu_surface->format, &r0, &g0, &b0);
  EXPECT_NEAR(r, r0 - 24, 8);
  SDL_GetRGB(menu_win0_color, menu_surface->format, &r, &g, &b);
  SDL_GetRGB(menu_win0_base, menu_surface->format, &r0, &g0, &b0);
  EXPECT_NEAR(r, r0 - 3, 8);
}

// ---------------------------------------------------------------------------------------
// Menu pictures that cannot be loaded
// ---------------------------------------------------------------------------------------

struct missing_picture_case {
  // Becomes part of the test's name, so it may hold only letters and digits.
  const char *name;
  const char *file;
  int first;   // the start-up menu's preparation (which shows the splash) or a later one
  int status;  // the exit status of its failure, -1 to -6 as a byte
};

class MissingMenuPicture : public ::testing::TestWithParam<missing_picture_case> {};

// The program ends with the picture's status, after saying which file and SDL's reason.
TEST_P(MissingMenuPicture, EndsTheProgramSayingWhichFileAndWhy) {
  // This style starts the test program anew for the child and runs the test again up to the exit
  // check, so the folder and the copies are prepared there too.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  frontend_test::start_folder folder(false);
  std::filesystem::create_directory("data");
  // Copies the built data except the picture under test, so that it is the one that fails to load.
  for (const auto &entry : std::filesystem::directory_iterator(frontend_test::built_data_dir()))
    if (entry.path().filename() != GetParam().file)
      std::filesystem::copy(entry.path(), std::filesystem::path("data") / entry.path().filename());
  const std::string said = std::string("menu picture ./data/") + GetParam().file + " cannot be loaded: .+";
  // The codes 3, 4 and 5 mean no video, no screen, and a preparation that came back. None is an
  // expected status, so each fails the case.
  EXPECT_EXIT(
      {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) _exit(3);
        host_screen = SDL_SetVideoMode(384, 216, 16, 0);
        if (!host_screen) _exit(4);
        prepare_menu_screen(GetParam().first);
        _exit(5);
      },
      ::testing::ExitedWithCode(GetParam().status), said);
}

// An exit status keeps the low eight bits: -1 is seen as 255, -3 as 253, -4 as 252 and -6 as 250.
INSTANTIATE_TEST_SUITE_P(Pictures, MissingMenuPicture,
                         ::testing::Values(missing_picture_case{"font", "text.bmp", 0, 255},
                                           missing_picture_case{"backdrop", "background.bmp", 0, 253},
                                           missing_picture_case{"window", "window.bmp", 0, 252},
                                           missing_picture_case{"splash", "splash.bmp", 1, 250}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
