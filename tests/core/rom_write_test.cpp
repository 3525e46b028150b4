// Processor writes into ROM space, made by assembled programs through the real processor:
// a running Kickstart cannot overwrite itself, and an 8 KB bootstrap ROM's writes go through
// the bootstrap shadow, so the Kickstart it writes takes over the whole ROM area.
#include <gtest/gtest.h>

#include "core/memory.h"
#include "core/rom.h"
#include "support/machine_harness.h"

namespace {

TEST(RomWrites, RunningRomStaysAsLoadedWhateverTheProcessorWritesThere) {
  ASSERT_TRUE(harness::load_machine(harness::asm_program("rom_write")));
  const harness::run_result run = harness::run_frames(5);
  EXPECT_TRUE(run.program_left);
  const u32 expected[] = {0x11223344, 0x66778899, 0xCCDDEEFF};
  for (u32 i = 0; i < 3; i++) EXPECT_EQ(harness::chip_long(0x100 + 4 * i), expected[i]) << i;
  EXPECT_EQ(harness::chip_long(0x10C), 0u);
  EXPECT_EQ(rom_checksum, rom_area_checksum()) << "the ROM area changed";
}

TEST(RomWrites, BootstrapWritesAKickstartAndEndsTheShadowWithAWriteBelowIt) {
  harness::machine_options options;
  options.rom_file_size = 8192;
  ASSERT_TRUE(harness::load_machine(harness::asm_program("rom_bootstrap"), options));
  ASSERT_EQ(bootstrap_shadow_on, 1);
  const harness::run_result run = harness::run_frames(5);
  EXPECT_EQ(harness::chip_long(0x104), 0x00F80008u) << "the Kickstart's reset PC, stored at 0xFC0004";
  EXPECT_TRUE(run.program_left);
  EXPECT_EQ(harness::chip_long(0x100), 0x4B49434Bu) << "the Kickstart did not run from 0xF80000";
  EXPECT_EQ(bootstrap_shadow_on, 0);
}

}  // namespace
