// A whole emulated machine for tests: an assembled program stands in for the Kickstart, the
// machine is set up as the program's start-up does (without windows or sound) and the real
// run loop runs it for a number of frames. Chip RAM, the processor's registers and every
// chip's global state are there to be checked afterwards.
//
// Test programs are flat binaries linked at 0xF80000 whose first two longs are the reset
// stack pointer and program counter. A program ends the run itself by executing the word
// 0x4E7B (MOVEC) while the long at address 16 is 0.
#pragma once
#include <string>
#include <vector>

#include "core/types.h"

namespace harness {

struct machine_options {
  int cpu_speed = 0;           // normal speed: every line of every frame is visited
  int sound_output_level = 0;  // no sound output
  int frameskip_setting = 0;
  std::string df0;  // disk images inserted at start-up (none when empty)
  std::string df1;
  u32 rom_file_size = 0x80000;  // the program is padded to this size in the ROM file
};

// The path of an assembled test program: VORNALI_ASM_DIR "/<name>.bin".
std::string asm_program(const char *name);

// Loads the program as the Kickstart image and sets the machine up. Fails the current test
// (and answers false) when the program cannot be read or is larger than the ROM area.
bool load_machine(const std::string &program_path, const machine_options &options = {});
bool load_machine_image(const std::vector<u8> &program, const machine_options &options = {});
// Sets the machine up without a Kickstart file, so the built-in boot ROM starts the boot
// block of options.df0. Fails the current test when df0 stays empty.
bool load_boot_rom_machine(const machine_options &options);

struct run_result {
  u32 frames;         // frame ends that passed
  bool program_left;  // the program asked to leave before the frames were done
};

// Runs the real run loop (which starts with a machine reset) until the given number of
// frame ends have passed or the program leaves.
run_result run_frames(u32 frames);

// Chip RAM as the processor sees it (big-endian values at emulated addresses).
u8 chip_byte(u32 address);
u16 chip_word(u32 address);
u32 chip_long(u32 address);

// The processor's registers between slices.
u32 data_register(unsigned n);
u32 address_register(unsigned n);
u16 status_register();
u32 program_counter();

}  // namespace harness
