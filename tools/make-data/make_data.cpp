// make-data: writes the program's menu pictures and sounds into a folder.
//
//   make-data <folder>
//
// text.bmp (the font strip), background.bmp (the backdrop tile), window.bmp (the window
// tile), splash.bmp, vkbd.bmp and key0.bmp to key109.bmp (the on-screen keyboard),
// click.wav (the menu click) and music.mod (the menu tune). Everything is drawn or
// composed here.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "font.h"
#include "image.h"
#include "mod_writer.h"
#include "tune.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int key_picture_count = 110;

const rgb black = {0, 0, 0};
const rgb glyph_colour = {240, 240, 255};
const rgb glyph_shadow = {56, 56, 88};

int font_index_of(char c) {
  for (int i = 0; i < font_glyph_count; i++)
    if (font_character(i) == c) return i;
  return -1;
}

// Text in the menu font at (x, y), each pixel a scale x scale block, with a shadow one
// block down and right.
void draw_text(image &picture, int x, int y, const char *text, int scale, rgb colour, rgb shadow) {
  for (int pass = 0; pass < 2; pass++) {
    const int offset = pass == 0 ? scale : 0;
    const rgb c = pass == 0 ? shadow : colour;
    int cx = x;
    for (const char *p = text; *p; p++, cx += 8 * scale) {
      const int g = font_index_of(*p);
      if (g < 0) continue;
      for (int gy = 0; gy < 8; gy++)
        for (int gx = 0; gx < 8; gx++)
          if (font_pixel(g, gx, gy)) picture.fill_rect(cx + gx * scale + offset, y + gy * scale + offset, scale, scale, c);
    }
  }
}

image font_strip() {
  image strip(font_glyph_count * 8, 8, black);
  for (int g = 0; g < font_glyph_count; g++) {
    for (int y = 0; y < 8; y++)
      for (int x = 0; x < 8; x++) {
        if (font_pixel(g, x, y)) {
          strip.set(g * 8 + x, y, glyph_colour);
        } else if (font_pixel(g, x - 1, y - 1) && x < 7) {
          strip.set(g * 8 + x, y, glyph_shadow);
        }
      }
  }
  return strip;
}

// Soft diagonal bands in two blues, with a small diamond at the tile's centre; it repeats
// seamlessly.
image backdrop_tile() {
  image tile(48, 48);
  const rgb deep = {22, 30, 62};
  const rgb light = {44, 60, 110};
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 48; x++) {
      const double band = 0.5 + 0.5 * std::cos(2 * pi * (x + y) / 48.0);
      rgb c = mix(deep, light, band * 0.8);
      const int dx = std::abs(x - 24);
      const int dy = std::abs(y - 24);
      if (dx + dy <= 3) c = mix(c, {150, 170, 220}, 0.6);
      tile.at(x, y) = c;
    }
  return tile;
}

// A dark blue with a faint weave, the same at every edge.
image window_tile() {
  image tile(32, 24);
  const rgb base = {28, 36, 76};
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 32; x++) {
      const int weave = ((x / 2 + y / 2) & 1) ? 5 : -3;
      tile.at(x, y) = {static_cast<std::uint8_t>(base.r + weave), static_cast<std::uint8_t>(base.g + weave),
                       static_cast<std::uint8_t>(base.b + weave)};
    }
  return tile;
}

// Bands of colour running down the picture, the program's name large over them and a
// line beneath.
image splash_picture() {
  image pic(320, 160);
  const rgb stops[] = {{12, 16, 48}, {80, 20, 90}, {200, 70, 60}, {240, 180, 60}, {60, 150, 120}, {12, 16, 48}};
  for (int y = 0; y < 160; y++) {
    const double t = y / 159.0 * 5.0;
    const int i = static_cast<int>(t) < 5 ? static_cast<int>(t) : 4;
    const rgb band = mix(stops[i], stops[i + 1], t - i);
    for (int x = 0; x < 320; x++) {
      // Every fourth line a little darker.
      pic.at(x, y) = (y % 4 == 3) ? mix(band, black, 0.25) : band;
    }
  }
  const char *name = "VORNALI";
  const int name_width = static_cast<int>(std::strlen(name)) * 8 * 4;
  draw_text(pic, (320 - name_width) / 2, 40, name, 4, {250, 250, 250}, {20, 20, 40});
  const char *line = "68000 OCS PAL";
  const int line_width = static_cast<int>(std::strlen(line)) * 8 * 2;
  draw_text(pic, (320 - line_width) / 2, 96, line, 2, {255, 240, 200}, {30, 20, 30});
  draw_text(pic, (320 - 16) / 2, 130, "r1", 1, {255, 255, 255}, {30, 20, 30});
  return pic;
}

void key_cap(image &pic, int x, int y, int w, int h) {
  pic.fill_rect(x, y, w, h, {120, 118, 110});
  pic.fill_rect(x, y, w, h - 2, {206, 204, 194});
  pic.fill_rect(x + 1, y + 1, w - 2, h - 4, {226, 224, 214});
}

// A keyboard seen from above: a function-key row, three rows of keys and a space bar.
image keyboard_picture() {
  image pic(320, 40, {60, 60, 66});
  for (int i = 0; i < 10; i++) key_cap(pic, 4 + i * 20, 2, 18, 7);
  for (int row = 0; row < 3; row++) {
    const int indent = 4 + row * 6;
    for (int i = 0; i < 14 - row; i++) key_cap(pic, indent + i * 22, 10 + row * 8, 20, 7);
  }
  key_cap(pic, 70, 34, 160, 5);
  return pic;
}

// One key cap with its number.
image key_picture(int index) {
  image pic(28, 14, {60, 60, 66});
  key_cap(pic, 0, 0, 28, 14);
  char label[8];
  std::snprintf(label, sizeof label, "%d", index);
  const int width = static_cast<int>(std::strlen(label)) * 8;
  draw_text(pic, (28 - width) / 2, 2, label, 1, {40, 40, 48}, {170, 168, 160});
  return pic;
}

void put_le(std::vector<std::uint8_t> &out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// A short click: a quickly dying tone with a touch of noise; 44,100 Hz, 16-bit, mono.
std::vector<std::uint8_t> click_sound() {
  constexpr int rate = 44100;
  constexpr int samples = 700;
  std::vector<std::uint8_t> data;
  std::uint32_t seed = 0x1234567u;
  for (int i = 0; i < samples; i++) {
    const double t = static_cast<double>(i) / rate;
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>((seed >> 8) & 0xFFFF) / 32768.0) - 1.0;
    const double v = 11000 * std::sin(2 * pi * 1700 * t) * std::exp(-t / 0.0025) + 3000 * noise * std::exp(-t / 0.0008);
    const long s = std::lround(v);
    put_le(data, static_cast<std::uint32_t>(static_cast<std::int16_t>(s > 32767 ? 32767 : s < -32768 ? -32768 : s)), 2);
  }
  std::vector<std::uint8_t> out;
  const char *riff = "RIFF";
  out.insert(out.end(), riff, riff + 4);
  put_le(out, static_cast<std::uint32_t>(36 + data.size()), 4);
  const char *wave = "WAVEfmt ";
  out.insert(out.end(), wave, wave + 8);
  put_le(out, 16, 4);
  put_le(out, 1, 2);  // PCM
  put_le(out, 1, 2);  // mono
  put_le(out, rate, 4);
  put_le(out, rate * 2, 4);
  put_le(out, 2, 2);
  put_le(out, 16, 2);
  const char *chunk = "data";
  out.insert(out.end(), chunk, chunk + 4);
  put_le(out, static_cast<std::uint32_t>(data.size()), 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

bool write_file(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-data <folder>\n");
    return 2;
  }
  const std::string dir = argv[1];
  bool ok = true;
  auto check = [&ok](bool written, const std::string &name) {
    if (!written) {
      std::fprintf(stderr, "make-data: cannot write %s\n", name.c_str());
      ok = false;
    }
  };
  check(write_bmp(dir + "/text.bmp", font_strip()), "text.bmp");
  check(write_bmp(dir + "/background.bmp", backdrop_tile()), "background.bmp");
  check(write_bmp(dir + "/window.bmp", window_tile()), "window.bmp");
  check(write_bmp(dir + "/splash.bmp", splash_picture()), "splash.bmp");
  check(write_bmp(dir + "/vkbd.bmp", keyboard_picture()), "vkbd.bmp");
  for (int i = 0; i < key_picture_count; i++) {
    const std::string name = "key" + std::to_string(i) + ".bmp";
    check(write_bmp(dir + "/" + name, key_picture(i)), name);
  }
  check(write_file(dir + "/click.wav", click_sound()), "click.wav");
  const std::vector<std::uint8_t> tune = encode_mod(build_menu_tune());
  check(!tune.empty() && write_file(dir + "/music.mod", tune), "music.mod");
  return ok ? 0 : 1;
}
