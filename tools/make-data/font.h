// The menu font: 67 glyphs of 8 x 8 pixels in one strip, in the order the menus index them
// (digits, capitals, small letters, then '#', '=', '.', '(', ')').
#pragma once

constexpr int font_glyph_count = 67;
constexpr int font_glyph_size = 8;

// The character of strip position i.
char font_character(int index);
// 1 where glyph i has a pixel at (x, y), x and y from 0 to 7.
int font_pixel(int index, int x, int y);
