/*
 * Serialises a module into one byte vector, front to back: title, sample headers, order list, tag,
 * pattern cells, then the sample data. The order list is checked before the first byte is written,
 * and the highest pattern it names decides how many patterns follow. A broken limit gives an empty
 * vector, even when some headers have already been appended.
 */
#include "mod_writer.h"

#include <cmath>

namespace {

void put_text(std::vector<std::uint8_t> &out, const std::string &text, std::size_t size) {
  for (std::size_t i = 0; i < size; i++) out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

void put_u16be(std::vector<std::uint8_t> &out, std::size_t v) {
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Rounds up to a whole number of 16-bit words: 5 gives 6, and 6 stays 6.
std::size_t even(std::size_t n) { return (n + 1) & ~static_cast<std::size_t>(1); }

}  // namespace

int note_period(int note) { return static_cast<int>(std::lround(856.0 * std::pow(2.0, -note / 12.0))); }

std::vector<std::uint8_t> encode_mod(const mod_module &module) {
  std::vector<std::uint8_t> out;
  if (module.samples.size() > mod_sample_slots || module.order.empty() || module.order.size() > 128) return out;
  int highest = 0;
  for (int p : module.order) {
    if (p < 0 || p >= static_cast<int>(module.patterns.size()) || p > 63) return {};
    if (p > highest) highest = p;
  }

  put_text(out, module.title, 20);
  for (int s = 0; s < mod_sample_slots; s++) {
    if (s >= static_cast<int>(module.samples.size())) {
      put_text(out, "", 22);
      put_u16be(out, 0);
      out.push_back(0);
      out.push_back(0);
      put_u16be(out, 0);
      put_u16be(out, 1);
      continue;
    }
    const mod_sample &sample = module.samples[static_cast<std::size_t>(s)];
    const std::size_t length = even(sample.data.size());
    if (length / 2 > 0xFFFF || sample.loop_start + sample.loop_length > length) return {};
    put_text(out, sample.name, 22);
    put_u16be(out, length / 2);
    out.push_back(0);  // finetune
    out.push_back(static_cast<std::uint8_t>(sample.volume < 0 ? 0 : sample.volume > 64 ? 64 : sample.volume));
    // Loops are stored in words, so a length under 2 bytes is written as start 0 and length 1, the
    // form for a sample without a loop.
    if (sample.loop_length >= 2) {
      put_u16be(out, sample.loop_start / 2);
      put_u16be(out, sample.loop_length / 2);
    } else {
      put_u16be(out, 0);
      put_u16be(out, 1);
    }
  }
  out.push_back(static_cast<std::uint8_t>(module.order.size()));
  out.push_back(127);
  for (int i = 0; i < 128; i++)
    out.push_back(i < static_cast<int>(module.order.size()) ? static_cast<std::uint8_t>(module.order[static_cast<std::size_t>(i)]) : 0);
  out.push_back('M');
  out.push_back('.');
  out.push_back('K');
  out.push_back('.');

  for (int p = 0; p <= highest; p++) {
    const mod_pattern &pattern = module.patterns[static_cast<std::size_t>(p)];
    for (const auto &row : pattern.cells)
      for (const mod_note &n : row) {
        const int period = n.period & 0xFFF;
        const int sample = n.sample & 0x1F;
        // The sample number is split over two bytes: sample 17 at period 428 (0x1AC) with no
        // effect gives 0x11, 0xAC, 0x10, 0x00.
        out.push_back(static_cast<std::uint8_t>((sample & 0x10) | (period >> 8)));
        out.push_back(static_cast<std::uint8_t>(period & 0xFF));
        out.push_back(static_cast<std::uint8_t>(((sample & 0x0F) << 4) | (n.effect & 0x0F)));
        out.push_back(static_cast<std::uint8_t>(n.param & 0xFF));
      }
  }
  for (const mod_sample &sample : module.samples) {
    for (std::int8_t v : sample.data) out.push_back(static_cast<std::uint8_t>(v));
    // Matches the length rounded up in the header; without this byte every later sample would
    // start one byte off.
    if (sample.data.size() & 1) out.push_back(0);
  }
  return out;
}
