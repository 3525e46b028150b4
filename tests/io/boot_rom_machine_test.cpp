// Boot blocks of the project's own on the built-in boot ROM, run by the real run loop with
// df0's motor as the boot ROM leaves it: interrupts that reach the boot block while the disk
// spins, and the motor command of the stand-in library's DoIO.
#include "../../tools/make-adf/adf_pack.h"
#include "cia/cia.h"
#include "core/rom.h"
#include "floppy_fixture.h"
#include "support/machine_harness.h"

namespace floppy_test {
namespace {

constexpr u32 results = 0x60000;

class BootRomMachine : public floppy_fixture {
 protected:
  void TearDown() override {
    free_emulated_memory();
    romfile_forget();
    floppy_fixture::TearDown();
  }

  // The assembled boot block on a disk whose other sectors differ byte by byte, in df0.
  void boot(const char *program) {
    const bytes boot_block = read_file(harness::asm_program(program));
    ASSERT_FALSE(boot_block.empty()) << program;
    std::string error;
    disk_ = adf_pack::make_disk(boot_block, {{adf_bytes(adf_size - 1024, 0x3C), 2}}, error);
    ASSERT_EQ(disk_.size(), adf_size) << error;
    write_file(path("boot.adf"), disk_);
    harness::machine_options options;
    options.df0 = path("boot.adf");
    ASSERT_TRUE(harness::load_boot_rom_machine(options));
  }

  bytes disk_;
};

// The index pulse of df0 sets CIA-B's FLG once a revolution, and the boot ROM enables it as
// an interrupt source. Its acknowledge routine reads the CIAs' ICRs, so each pulse is one
// level-6 interrupt, and the boot block's own vertical-blank interrupt comes every frame.
TEST_F(BootRomMachine, SpinningDiskLeavesTheBootBlockItsInterrupts) {
  boot("boot_vertb");
  const harness::run_result run = harness::run_frames(200);
  EXPECT_FALSE(run.program_left);
  EXPECT_EQ(floppy_drives[0].motor_off, 0) << "the motor runs as the boot ROM left it";
  EXPECT_NE(cia_b.icr_mask & cia_icr_flg, 0u);
  const u32 vertb = harness::chip_long(results);
  EXPECT_GE(vertb, 198u);
  EXPECT_LE(vertb, 200u);
  // One revolution takes about 3,190 lines: 62,400 lines give 19 or 20 pulses.
  const u32 exter = harness::chip_long(results + 8);
  EXPECT_GE(exter, 18u);
  EXPECT_LE(exter, 21u);
  // The main loop gets nearly all of the processor: a round is 38 cycles, 200 frames are
  // about 28.4 million.
  EXPECT_GT(harness::chip_long(results + 4), 600000u);
}

TEST_F(BootRomMachine, DoIoMotorCommandSwitchesTheMotorAndReadsStillWork) {
  boot("boot_motor");
  const harness::run_result run = harness::run_frames(200);
  EXPECT_TRUE(run.program_left) << "frames: " << run.frames;
  EXPECT_EQ(harness::chip_long(results + 4), 0x444F4E45u);  // "DONE"
  EXPECT_EQ(harness::chip_byte(results) & cia_icr_flg, 0u) << "an index pulse with the motor off";
  EXPECT_NE(harness::chip_byte(results + 1) & cia_icr_flg, 0u) << "no index pulse with the motor on";
  EXPECT_EQ(floppy_drives[0].motor_off, 1);
  EXPECT_EQ(select_mask & 1, 0) << "df0 stays selected";
  for (u32 k = 0; k < 512; k++) ASSERT_EQ(harness::chip_byte(0x50000 + k), disk_[3 * 512 + k]) << k;
}

}  // namespace
}  // namespace floppy_test
