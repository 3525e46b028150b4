// A small RGB picture and the 24-bit BMP writer of the data generator.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct rgb {
  std::uint8_t r;
  std::uint8_t g;
  std::uint8_t b;
};

struct image {
  int width;
  int height;
  std::vector<rgb> pixels;  // row 0 at the top

  image(int w, int h, rgb fill = {0, 0, 0}) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
  rgb &at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  void set(int x, int y, rgb c) {
    if (x >= 0 && y >= 0 && x < width && y < height) at(x, y) = c;
  }
  void fill_rect(int x, int y, int w, int h, rgb c) {
    for (int j = y; j < y + h; j++)
      for (int i = x; i < x + w; i++) set(i, j, c);
  }
};

// Writes the picture as an uncompressed 24-bit BMP; false when the file cannot be written.
bool write_bmp(const std::string &path, const image &picture);

// Mixes two colours: t = 0 gives a, t = 1 gives b.
rgb mix(rgb a, rgb b, double t);
