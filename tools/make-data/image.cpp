/*
 * Builds a whole BMP file in memory, headers first and then the pixel rows, and writes it in one
 * go. The two put helpers append numbers low byte first, as the format requires, whatever the
 * host's byte order. A separate colour blend serves the picture drawing.
 */
#include "image.h"

#include <cstdio>

namespace {

void put_u16(std::vector<std::uint8_t> &out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void put_u32(std::vector<std::uint8_t> &out, unsigned long v) {
  put_u16(out, static_cast<unsigned>(v & 0xFFFF));
  put_u16(out, static_cast<unsigned>((v >> 16) & 0xFFFF));
}

}  // namespace

bool write_bmp(const std::string &path, const image &picture) {
  // Rows are padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up to 16.
  const unsigned long row_bytes = (static_cast<unsigned long>(picture.width) * 3 + 3) & ~3ul;
  const unsigned long data_bytes = row_bytes * static_cast<unsigned long>(picture.height);
  std::vector<std::uint8_t> out;
  out.reserve(54 + data_bytes);
  // File header.
  out.push_back('B');
  out.push_back('M');
  put_u32(out, 54 + data_bytes);
  put_u32(out, 0);
  // Pixel data starts after the 14-byte file header and the 40-byte information header.
  put_u32(out, 54);
  // Information header: 24 bits, no compression, 72 dots per inch.
  put_u32(out, 40);
  put_u32(out, static_cast<unsigned long>(picture.width));
  put_u32(out, static_cast<unsigned long>(picture.height));
  put_u16(out, 1);
  put_u16(out, 24);
  put_u32(out, 0);
  put_u32(out, data_bytes);
  put_u32(out, 2835);
  put_u32(out, 2835);
  put_u32(out, 0);
  put_u32(out, 0);
  // Rows from the bottom up, blue, green, red.
  for (int y = picture.height - 1; y >= 0; y--) {
    unsigned long written = 0;
    for (int x = 0; x < picture.width; x++) {
      const rgb &c = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
      written += 3;
    }
    for (; written < row_bytes; written++) out.push_back(0);
  }
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // The file is closed even after a short write, and a failing close also counts as failure.
  return std::fclose(f) == 0 && ok;
}

rgb mix(rgb a, rgb b, double t) {
  if (t < 0) t = 0;
  if (t > 1) t = 1;
  auto m = [t](std::uint8_t x, std::uint8_t y) {
    // Adding 0.5 makes the cast round to nearest: 10 and 20 at t = 0.25 give 12.5, stored as 13.
    return static_cast<std::uint8_t>(x + (static_cast<double>(y) - x) * t + 0.5);
  };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}
