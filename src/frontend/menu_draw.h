// The menus' drawing kit: one off-screen surface that every menu frame is composed in and
// then copied onto the host screen, an 8 x 8 bitmap font, window boxes built from a tile
// picture, highlight boxes, a scrolling tiled backdrop with a moving credits line and
// pulsing window colours, fades towards white, the colours file and the start screens.
#pragma once
#include <cstdio>

#include "core/types.h"

struct SDL_Surface;

extern SDL_Surface *menu_surface;
extern SDL_Surface *menu_font;
extern SDL_Surface *menu_background;
extern SDL_Surface *menu_window_tile;

// Pixel values in menu_surface's format.
extern u32 menu_inv_color;     // highlight boxes
extern u32 menu_win0_color;    // window shadow
extern u32 menu_win1_color;    // window frame
extern u32 menu_barra0_color;  // the font's bar characters
extern u32 menu_barra1_color;  // read and kept
extern u32 menu_win0_base;     // the two window colours as read, which the pulse darkens
extern u32 menu_win1_base;

// Backdrop animation, carried on from one drawing to the next across all menus.
extern int backdrop_offset_x;
extern int backdrop_offset_y;
extern int credits_x;
extern int pulse_amount;
extern int pulse_falling;

// The colours file: five red, green, blue triples in a fixed order.
struct menu_rgb {
  u8 r;
  u8 g;
  u8 b;
};
enum menu_colour_index : int {
  colour_inv = 0,
  colour_win0 = 1,
  colour_win1 = 2,
  colour_barra0 = 3,
  colour_barra1 = 4,
};
constexpr int menu_colour_count = 5;
constexpr const char *menu_colours_path = "./data/colors.txt";

void default_menu_colours(menu_rgb out[menu_colour_count]);
// Reads the five lines, line n for colour n; a line that does not match its pattern, or is
// missing, keeps that colour's default. Of each number only its low 8 bits are used.
void parse_menu_colours(std::FILE *file, menu_rgb out[menu_colour_count]);
// The file at path, or the defaults when it cannot be opened; 0 when read, -1 without it.
int read_menu_colours(const char *path, menu_rgb out[menu_colour_count]);

// A BMP picture converted to the host screen's format (the loaded one is freed); null when
// it cannot be read or converted, and then *unreadable (when given) tells which.
SDL_Surface *load_converted(const char *path, bool *unreadable = nullptr);

// Font strip index of a character: 0-9 digits, 10-35 capitals, 36-61 small letters, then
// '#', '=', '.', '(', ')'; -1 for a character without a glyph.
int glyph_index(char c);
// Characters of the 185-character credits line.
extern const char menu_credits_line[];

// Prepares the menu: the first time (first non-zero) the pictures, colours, menu audio,
// splash and Kickstart check; later only a white menu.
void prepare_menu_screen(int first);
// Text at text cell (column, row) of 8 x 8 pixels, or at a pixel position.
void draw_glyph_text(int column, int row, const char *text);
void draw_text_at_pixel(int x, int y, const char *text);
// The same drawing onto another surface of the screen's format (the host screen itself).
void draw_text_onto(SDL_Surface *onto, int x, int y, const char *text);
// A highlight box behind the text, then the text.
void draw_text_highlighted(int column, int row, const char *text);
void draw_menu_window(int x, int y, int width, int height, const char *title);
// Redraws the whole backdrop and advances its animation.
void draw_menu_backdrop();
// Waits 10 ms, copies the menu onto the host screen and shows it.
void show_menu_surface();
// Adds amount to every pixel's red, green and blue fields, each stopping at its maximum.
void brighten_surface(SDL_Surface *surface, int amount);
void menu_fade_in();
void menu_fade_out();

// The Kickstart check of the first menu: loads the file named by rom_path, showing the
// retry screen between attempts; ends the program with status 1 after ten failures or on a
// quit event while waiting.
void check_kickstart_file();

// Frees the menu pictures and the surface (tests).
void reset_menu_drawing();
