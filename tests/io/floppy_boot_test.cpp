// A bootable disk of the project's own on the built-in boot ROM, run by the real run loop:
// it loads the rest of itself through the boot ROM's sector read, reads a track with its
// own track loader through disk DMA, writes the track back with a changed sector, and after
// a restart of the program the change file brings that sector back.
#include <fstream>
#include <iterator>

#include "../../tools/make-adf/adf_pack.h"
#include "core/rom.h"
#include "floppy_fixture.h"
#include "support/machine_harness.h"

namespace floppy_test {
namespace {

constexpr u32 results = 0x60000;
constexpr u32 track_2_sector = 22;

bytes changed_sector() {
  bytes s(512);
  for (u32 k = 0; k < 512; k++) s[k] = static_cast<u8>(k * 3 + 1);
  return s;
}

class FloppyBoot : public floppy_fixture {
 protected:
  void TearDown() override {
    free_emulated_memory();
    romfile_forget();
    floppy_fixture::TearDown();
  }

  bytes boot_program() {
    std::ifstream in(std::string(VORNALI_ASM_DIR) + "/boot_disk.bin", std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // The program's start-up without a Kickstart file, with the disk in df0.
  void start_program_with(const std::string &disk) {
    harness::machine_options options;
    options.df0 = disk;
    ASSERT_TRUE(harness::load_boot_rom_machine(options));
  }

  // A new run of the program: nothing of the last one is left but the files.
  void restart_program() {
    free_emulated_memory();
    floppy_init();
    diskfile_reset();
  }
};

TEST_F(FloppyBoot, DiskBootsLoadsItselfWritesASectorAndFindsItAgainAfterARestart) {
  bytes program = boot_program();
  ASSERT_GT(program.size(), 2048u);
  ASSERT_LE(program.size(), track_2_sector * 512);
  bytes track = adf_bytes(track_bytes, 0x21);
  std::string error;
  bytes disk = adf_pack::make_disk(program, {{track, track_2_sector}}, error);
  ASSERT_EQ(disk.size(), adf_size) << error;
  write_file(path("boot.adf"), disk);

  start_program_with(path("boot.adf"));
  harness::run_result run = harness::run_frames(600);
  EXPECT_TRUE(run.program_left) << "frames: " << run.frames;
  EXPECT_EQ(harness::chip_long(results + 16), 0x53544732u);  // the rest of the program ran
  EXPECT_EQ(harness::chip_long(results + 4), 0x70000u);      // the memory query
  EXPECT_EQ(harness::chip_long(results + 20), 2u);           // headers of track 2
  EXPECT_EQ(harness::chip_long(results + 12), 0u);           // no checksum failed
  EXPECT_LE(harness::chip_long(results + 8), 40u);
  EXPECT_NE(harness::chip_word(results + 24) & 0x0002, 0);   // DSKBLK after the write
  EXPECT_EQ(harness::chip_long(results), 0x444F4E45u);       // "DONE"
  for (u32 k = 0; k < track_bytes; k++) ASSERT_EQ(harness::chip_byte(0x50000 + k), track[k]) << k;

  // The write went into the image, and the disk checks saved it while the program waited.
  bytes expected = track;
  bytes fresh = changed_sector();
  std::copy(fresh.begin(), fresh.end(), expected.begin() + 5 * 512);
  int slot = diskfile_slot_of(floppy_drives[0].image);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(std::memcmp(diskfile[slot].image_buffer + track_2_sector * 512, expected.data(), track_bytes), 0);
  bytes list = inflate_change_file(change_name_of(slot));
  ASSERT_EQ(list.size(), change_record_bytes);
  EXPECT_EQ(list[0], track_2_sector + 5);
  EXPECT_EQ(std::memcmp(list.data() + 4, fresh.data(), 512), 0);

  // A new run of the program with the same image: the track now reads with the change.
  restart_program();
  start_program_with(path("boot.adf"));
  run = harness::run_frames(600);
  EXPECT_TRUE(run.program_left);
  EXPECT_EQ(harness::chip_long(results), 0x444F4E45u);
  for (u32 k = 0; k < track_bytes; k++) ASSERT_EQ(harness::chip_byte(0x50000 + k), expected[k]) << k;
}

TEST_F(FloppyBoot, DiskPackerPutsTheBootBlockChecksumRight) {
  bytes boot(1024, 0);
  std::memcpy(boot.data(), "DOS\0", 4);
  for (u32 i = 12; i < 1024; i++) boot[i] = static_cast<u8>(i * 7);
  std::string error;
  bytes disk = adf_pack::make_disk(boot, {{bytes(600, 1), 30}}, error);
  ASSERT_EQ(disk.size(), adf_size);
  // With the checksum in place, the sum with carries of all 256 longs is all ones.
  u32 sum = 0;
  for (u32 i = 0; i < 1024; i += 4) {
    u32 before = sum;
    sum += get_be32(disk, i);
    if (sum < before) sum++;
  }
  EXPECT_EQ(sum, 0xFFFFFFFFu);
  EXPECT_EQ(disk[30 * 512 + 599], 1);
  EXPECT_TRUE(adf_pack::make_disk(boot, {{bytes(600, 1), 1}}, error).empty());  // overlaps the boot block
  EXPECT_TRUE(adf_pack::make_disk(boot, {{bytes(600, 1), 1759}}, error).empty());  // past the end
}

}  // namespace
}  // namespace floppy_test
