// The WAV capture of the machine's sound: a 44-byte RIFF header written first with zero
// sizes, the blocks appended as they come, and the sizes filled in when the capture ends.
#include "chipset/audio_capture.h"

#include <cstdio>

#include "chipset/audio.h"
#include "chipset/seams.h"

namespace {

constexpr u32 capture_rate = 44100;
constexpr u32 header_bytes = 44;
// A RIFF file counts its size in 32 bits: the capture stops growing before that.
constexpr u32 data_limit = 0xFFFFFFFFu - header_bytes;

std::FILE *capture_file;
u32 capture_data_bytes;
int capture_failed;

void put_u16(u8 *p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}

void put_u32(u8 *p, u32 v) {
  put_u16(p, v & 0xFFFF);
  put_u16(p + 2, v >> 16);
}

void build_header(u8 *h, u32 data_bytes) {
  const u8 tags[] = "RIFF....WAVEfmt ";
  for (unsigned i = 0; i < 16; i++) h[i] = tags[i];
  put_u32(h + 4, 36 + data_bytes);
  put_u32(h + 16, 16);                 // format chunk size
  put_u16(h + 20, 1);                  // PCM
  put_u16(h + 22, 1);                  // mono
  put_u32(h + 24, capture_rate);       // samples per second
  put_u32(h + 28, capture_rate * 2);   // bytes per second
  put_u16(h + 32, 2);                  // bytes per sample frame
  put_u16(h + 34, 16);                 // bits per sample
  h[36] = 'd';
  h[37] = 'a';
  h[38] = 't';
  h[39] = 'a';
  put_u32(h + 40, data_bytes);
}

// The blocks are already little-endian signed 16-bit samples, as WAV stores them.
void capture_block(const u8 *block, u32 bytes) {
  if (!capture_file || capture_failed) return;
  if (bytes > data_limit - capture_data_bytes) return;
  if (std::fwrite(block, 1, bytes, capture_file) != bytes) {
    capture_failed = 1;
    return;
  }
  capture_data_bytes += bytes;
}

}  // namespace

int audio_capture_start(const char *path) {
  if (capture_file || !path) return 0;
  std::FILE *f = std::fopen(path, "wb");
  if (!f) return 0;
  u8 header[header_bytes];
  build_header(header, 0);
  if (std::fwrite(header, 1, header_bytes, f) != header_bytes) {
    std::fclose(f);
    return 0;
  }
  capture_file = f;
  capture_data_bytes = 0;
  capture_failed = 0;
  sound_block_hook = capture_block;
  return 1;
}

s64 audio_capture_stop() {
  if (!capture_file) return -1;
  if (sound_block_hook == capture_block) sound_block_hook = nullptr;
  u8 header[header_bytes];
  build_header(header, capture_data_bytes);
  bool ok = !capture_failed && std::fseek(capture_file, 0, SEEK_SET) == 0 &&
            std::fwrite(header, 1, header_bytes, capture_file) == header_bytes;
  if (std::fclose(capture_file) != 0) ok = false;
  capture_file = nullptr;
  return ok ? static_cast<s64>(capture_data_bytes / 2) : -1;
}

u32 audio_capture_samples() { return capture_file ? capture_data_bytes / 2 : 0; }
