/*
 * Builds a whole emulated machine inside the test process and drives its real run loop for a
 * counted number of frames. A program image is padded and written to a temporary ROM file, which
 * the start-up sequence then finds through rom_path; the boot ROM route deletes that file first.
 * Both routes check builtin_rom_active afterwards to be sure the wanted ROM took effect. A machine
 * must be loaded before run_frames, and the chip RAM and register readers look straight at the
 * global state the run left.
 */
#include "support/machine_harness.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "chipset/chipset.h"
#include "chipset/seams.h"
#include "core/boot_rom.h"
#include "core/machine.h"
#include "core/memory.h"
#include "core/rom.h"
#include "cpu/core.h"
#include "host/headless/headless_host.h"
#include "io/diskfile.h"
#include "io/floppy.h"
#include "keybuf/keybuf.h"

namespace harness {

namespace {

constexpr std::size_t rom_image_size = 0x80000;

// Kept at file scope because the frame end hook takes no arguments; run_frames sets both before
// each run.
u32 frames_wanted;
u32 frames_seen;

// Asks for the leave of the run loop through the frame end itself: the quit request is
// taken by this same frame end.
void count_frame() {
  // With frames_wanted 3 the third call sets -1. A positive run_request is left alone and the next
  // frame end tries again, so frames_seen can pass the wanted number.
  if (++frames_seen >= frames_wanted && run_request <= 0) run_request = -1;
}

// One ROM file per test process, in a directory of its own that goes when the process ends.
struct rom_file_place {
  std::string dir;
  std::string path;
  rom_file_place() {
    char name[] = "/tmp/vornali-harness-XXXXXX";
    // On failure both strings stay empty: the loaders test for that, and the destructor then
    // removes nothing.
    if (!mkdtemp(name)) return;
    dir = name;
    path = dir + "/kick.rom";
  }
  ~rom_file_place() {
    if (dir.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

const std::string &rom_file_path() {
  // Created on the first call and shared by all later loads, so each new image overwrites the one
  // before.
  static rom_file_place place;
  return place.path;
}

}  // namespace

std::string asm_program(const char *name) { return std::string(VORNALI_ASM_DIR) + "/" + name + ".bin"; }

bool load_machine(const std::string &program_path, const machine_options &options) {
  std::ifstream in(program_path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read the test program " << program_path;
    return false;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<u8> program((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return load_machine_image(program, options);
}

namespace {

// The program's start-up, in its order, without the host's screen, sound and menu, with the
// ROM file at rom_file (which need not exist).
bool start_machine(const std::string &rom_file, const machine_options &options) {
  set_default_settings();
  std::snprintf(rom_path, sizeof rom_path, "%s", rom_file.c_str());
  // Checked before copying, since snprintf would silently cut a long path; >= leaves room for the
  // terminating zero.
  if (options.df0.size() >= sizeof disk_path_df0 || options.df1.size() >= sizeof disk_path_df1) {
    ADD_FAILURE() << "disk image path too long for the drive settings";
    return false;
  }
  std::snprintf(disk_path_df0, sizeof disk_path_df0, "%s", options.df0.c_str());
  std::snprintf(disk_path_df1, sizeof disk_path_df1, "%s", options.df1.c_str());
  sound_output_level = options.sound_output_level;
  frameskip_setting = options.frameskip_setting;
  frameskip_request = options.frameskip_setting;
  cpu_speed = options.cpu_speed;
  apply_cpu_speed();
  if (!rtarea) rtarea_alloc();
  keybuf_clear();
  romfile_forget();  // an earlier test's program may still be held
  setup_memory();
  chipset_setup();
  floppy_insert_at_start();
  init_cpu();
  reset_headless_input();
  return true;
}

}  // namespace

bool load_machine_image(const std::vector<u8> &program, const machine_options &options) {
  const u32 size = options.rom_file_size;
  // Both bounds matter: a 0x50000-byte program is refused for a rom_file_size of 0x40000, and a
  // size of 0x100000 is refused for every program.
  if (program.size() > size || size > rom_image_size) {
    ADD_FAILURE() << "test program of " << program.size() << " bytes does not fit a ROM file of " << size;
    return false;
  }
  const std::string &path = rom_file_path();
  if (path.empty() || path.size() >= sizeof rom_path) {
    ADD_FAILURE() << "no place for the test ROM file";
    return false;
  }
  std::vector<u8> image(size, 0);
  std::memcpy(image.data(), program.data(), program.size());
  {
    // The inner block closes the stream, and so flushes it, before start_machine needs the file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out) {
      ADD_FAILURE() << "cannot write the test ROM file " << path;
      return false;
    }
  }
  if (!start_machine(path, options)) return false;
  if (builtin_rom_active) {
    ADD_FAILURE() << "the test program was not taken as the Kickstart image";
    return false;
  }
  return true;
}

bool load_boot_rom_machine(const machine_options &options) {
  const std::string &path = rom_file_path();
  if (path.empty()) {
    ADD_FAILURE() << "no place for the test ROM file";
    return false;
  }
  // An earlier load_machine_image in this process may have left its image at the same path.
  std::remove(path.c_str());
  if (!start_machine(path, options)) return false;
  if (!builtin_rom_active) {
    ADD_FAILURE() << "the built-in boot ROM did not take the Kickstart's place";
    return false;
  }
  if (floppy_drive_empty(0)) {
    ADD_FAILURE() << "no disk in df0 for the boot ROM to start";
    return false;
  }
  return true;
}

run_result run_frames(u32 frames) {
  frames_wanted = frames;
  frames_seen = 0;
  frame_end_hook = count_frame;
  reset_frame_pacing();
  run_machine(1);
  frame_end_hook = nullptr;
  // Leaving early is inferred from the count: 3 frame ends out of 10 give {3, true}.
  return {frames_seen, frames_seen < frames};
}

u8 chip_byte(u32 address) { return host_byte(chip_ram, address & chip_ram_mask); }
u16 chip_word(u32 address) { return host_word(chip_ram, address & chip_ram_mask); }
// Each word is masked separately, high word first: 0x1234 followed by 0x5678 gives 0x12345678.
u32 chip_long(u32 address) { return (static_cast<u32>(chip_word(address)) << 16) | chip_word(address + 2); }

u32 data_register(unsigned n) { return live_context.regs[reg_d0 + (n & 7)]; }
u32 address_register(unsigned n) { return live_context.regs[reg_a0 + (n & 7)]; }
u16 status_register() { return live_context.sr; }
u32 program_counter() { return live_context.pc; }

}  // namespace harness
