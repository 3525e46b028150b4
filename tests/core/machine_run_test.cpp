// The whole run loop over the real processor and chips: the built-in boot ROM quitting
// with no disk, the processor reset values, and a halted processor that must not freeze
// the machine.
#include <unistd.h>

#include "chipset/chipset.h"
#include "chipset/seams.h"
#include "core_fixture.h"
#include "cpu/core.h"
#include "io/floppy.h"

namespace core_test {
namespace {

// A 512 KB ROM whose reset vector is SSP 0x00012344, PC 0xF80008, and whose code there
// is the given words.
std::vector<u8> rom_with_code(std::initializer_list<u16> code) {
  std::vector<u8> b(512 * kib, 0);
  const u16 head[] = {0x0001, 0x2344, 0x00F8, 0x0008};
  u32 at = 0;
  for (u16 w : head) {
    b[at++] = static_cast<u8>(w >> 8);
    b[at++] = static_cast<u8>(w);
  }
  for (u16 w : code) {
    b[at++] = static_cast<u8>(w >> 8);
    b[at++] = static_cast<u8>(w);
  }
  return b;
}

u32 frames_seen;
u32 quit_after;
u32 reset_after;

// Counts frames; asks for a reset and then a quit at the given frames, as the menu and
// the host's quit event do.
void count_frames() {
  frames_seen++;
  if (frames_seen == reset_after) {
    chip_ram_bank.write_word(0x100, 0xABCD);
    request_reset();
  }
  if (frames_seen == quit_after) request_quit();
}

class MachineRun : public memory_fixture {
 protected:
  void start(const char *rom) {
    set_default_settings();
    sound_output_level = 0;
    disk_path_df0[0] = 0;
    disk_path_df1[0] = 0;
    set_up_memory_from(rom);
    chipset_setup();
    floppy_insert_at_start();
    init_cpu();
    frames_seen = 0;
    quit_after = 0;
    reset_after = 0;
    frame_end_hook = count_frames;
    // A loop that does not come back ends the test program instead of hanging it.
    alarm(120);
  }
  void TearDown() override {
    alarm(0);
    frame_end_hook = nullptr;
    run_request = 0;
    memory_fixture::TearDown();
  }
};

TEST_F(MachineRun, BuiltInRomWithoutADiskQuitsAtTheFirstFrameEnd) {
  start(missing_rom_path());
  ASSERT_EQ(builtin_rom_active, 1);
  quit_after = 1000;  // only the boot ROM's own quit is expected
  run_machine(1);
  EXPECT_EQ(run_request, 1);
  EXPECT_EQ(run_machine_active, 0);
  EXPECT_EQ(frames_seen, 1u);
  // The processor spun on the idle trap until the frame end took the quit.
  EXPECT_GE(live_context.pc, 0xF80010u);
  EXPECT_LE(live_context.pc, 0xF80014u);
  EXPECT_EQ(live_context.regs[reg_a7], 0x80000u);
}

TEST_F(MachineRun, ProcessorStartsFromTheRomVectorsWithTheLevelVectors) {
  temp_file rom("stop.rom", rom_with_code({0x4E72, 0x2700}));  // STOP #$2700
  start(rom.path());
  quit_after = 2;
  run_machine(1);
  EXPECT_EQ(frames_seen, 2u);
  EXPECT_EQ(live_context.regs[reg_a7], 0x00012344u);
  EXPECT_EQ(live_context.pc, 0xF8000Cu);
  EXPECT_EQ(live_context.sr, 0x2700);
  EXPECT_NE(live_context.exec_state & es_stopped, 0);
  for (int level = 1; level <= 7; level++) EXPECT_EQ(live_context.level_vectors[level - 1], 24 + level);
  EXPECT_EQ(live_context.pending_levels & 0x80, 0);
}

TEST_F(MachineRun, HaltedProcessorLetsFramesGoOnUntilAResetOrAQuit) {
  // ADD.B A0,D0 is undefined and halts the processor until the next processor reset.
  temp_file rom("halt.rom", rom_with_code({0xD008}));
  start(rom.path());
  reset_after = 3;
  quit_after = 6;
  run_machine(1);
  EXPECT_EQ(frames_seen, 6u);
  EXPECT_EQ(run_request, 1);
  EXPECT_NE(live_context.exec_state & es_halted, 0);
  // The reset at frame 3 rebuilt the memory (chip RAM cleared) and the processor ran
  // into the halting instruction again.
  EXPECT_EQ(chip_ram_bank.read_word(0x100), 0u);
}

TEST_F(MachineRun, DisabledRunOnlyDrainsTheHostEvents) {
  start(missing_rom_path());
  run_request = 0;
  const u32 time = machine_time;
  run_machine(0);
  EXPECT_EQ(run_request, 0);
  EXPECT_EQ(run_machine_active, 0);
  EXPECT_EQ(machine_time, time);
  EXPECT_EQ(frames_seen, 0u);
}

}  // namespace
}  // namespace core_test
