// Kickstart loading (each ROM size, the enciphered-file header, refused files), the
// checksum, the reload of a ROM changed by the processor, chip RAM at every rebuild, and
// the bootstrap ROM with its shadow.
#include <cstring>

#include "core_fixture.h"
#include "cpu/core.h"

namespace core_test {
namespace {

enum class outcome { kickstart, builtin };

// One generated ROM file and what loading it must give. The header field is the expected
// rom_header_seen, and it also tells the test whether to strip the 11 header bytes before
// comparing. The name serves both as the temporary file's tag and as the test's name, so it has to
// be unique and alphanumeric.
struct layout_case {
  const char *name;
  std::vector<u8> file;  // empty with missing = true: no file at all
  bool missing;
  outcome result;
  int header;
};

std::vector<layout_case> layout_cases() {
  return {
      {"kick512", rom_bytes(512 * kib), false, outcome::kickstart, 0},
      {"kick256", rom_bytes(256 * kib), false, outcome::kickstart, 0},
      {"header256", with_header(rom_bytes(256 * kib)), false, outcome::kickstart, 1},
      {"header512", with_header(rom_bytes(512 * kib)), false, outcome::builtin, 0},
      {"empty", {}, false, outcome::builtin, 0},
      {"short", rom_bytes(100), false, outcome::builtin, 0},
      {"odd384", rom_bytes(384 * kib), false, outcome::builtin, 0},
      {"missing", {}, true, outcome::builtin, 0},
  };
}

class KickstartLayouts : public memory_fixture, public ::testing::WithParamInterface<layout_case> {};

// Loads the file through the normal set-up and compares what the memory map returns. A refused
// file must leave the built-in ROM, whose fixed contents are checked before an early return; an
// accepted one must match its image over the whole 512 KB area.
TEST_P(KickstartLayouts, GiveTheRomAreaTheProcessorSees) {
  const layout_case &c = GetParam();
  temp_file rom(c.name, c.file);
  set_up_memory_from(c.missing ? missing_rom_path() : rom.path());

  EXPECT_EQ(rom_header_seen, c.header);
  if (c.result == outcome::builtin) {
    EXPECT_EQ(builtin_rom_active, 1);
    EXPECT_EQ(map_read_long(0xF80000), 0x00080000u);  // reset SSP
    EXPECT_EQ(map_read_long(0xF80004), 0x00F80008u);  // reset PC
    EXPECT_EQ(map_read_long(0xF80008), 0xFF0D0000u);  // service 0
    EXPECT_EQ(map_read_word(0xF8002A), 0x4E75u);
    EXPECT_EQ(map_read_word(0xF80032), 0u);  // nothing after the 50 bytes
    EXPECT_EQ(map_read_word(0xFC0000), 0u);
    EXPECT_EQ(bank_page_table[0xE0], &unmapped_bank);
    return;
  }
  EXPECT_EQ(builtin_rom_active, 0);
  // The image bytes after the header are expected in the ROM area unchanged, so only the header is
  // cut off here.
  const std::vector<u8> image(c.file.begin() + (c.header ? 11 : 0), c.file.end());
  const u32 size = static_cast<u32>(image.size());
  // The step of 0x1F2 is even, which keeps the word reads aligned while sampling the area. The
  // remainder folds a 256 KB image onto both halves: offset 0x4012E, read at 0xFC012E, must give
  // the image word at 0x12E.
  for (u32 offset = 0; offset < 0x80000; offset += 0x1F2) {
    ASSERT_EQ(map_read_word(0xF80000 + offset), image_word(image, offset % size)) << std::hex << offset;
    ASSERT_EQ(map_read_byte(0xF80001 + offset), image[offset % size + 1]) << std::hex << offset;
  }
  if (size == 256 * kib) {
    EXPECT_EQ(map_read_long(0xFC0000), map_read_long(0xF80000));
  }
  // A file with the header also puts the ROM area at 0xE00000. The last offset, 0x7FFFE, is the
  // final word of the 512 KB, so both ends of this second view are compared.
  if (c.header) {
    EXPECT_EQ(bank_page_table[0xE0], &kickstart_bank);
    for (u32 offset : {0u, 0x1234u, 0x7FFFEu}) EXPECT_EQ(map_read_word(0xE00000 + offset), map_read_word(0xF80000 + offset));
  } else {
    EXPECT_EQ(bank_page_table[0xE0], &unmapped_bank);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, KickstartLayouts, ::testing::ValuesIn(layout_cases()),
                         [](const ::testing::TestParamInfo<layout_case> &info) { return std::string(info.param.name); });

using KickstartImage = memory_fixture;

TEST_F(KickstartImage, ChecksumWeighsEachLongByItsPosition) {
  set_up_memory_from(missing_rom_path());
  std::memset(rom_image, 0, rom_area_size);
  EXPECT_EQ(rom_area_checksum(), 0u);
  struct row {
    u32 offset;
    u16 word;
    u32 sum;
  };
  // The long at 4i has its low half from offset 4i and its high half from 4i + 2, and
  // counts i + 1 times; the sum wraps at 32 bits.
  const row rows[] = {{0, 1, 1}, {4, 1, 2}, {6, 1, 0x20000}, {0x7FFFC, 3, 3u * 131072}, {0x7FFFE, 0x8000, 0}};
  // Offset 6 is the high half of the second long, so a 1 there counts as 0x10000 times 2, or
  // 0x20000. Offset 0x7FFFE is the high half of long 131072, and 0x80000000 times 131072 leaves
  // nothing in 32 bits.
  for (const row &r : rows) {
    // Cleared again for each row, so that the sum comes from a single word.
    std::memset(rom_image, 0, rom_area_size);
    host_word(rom_image, r.offset) = r.word;
    EXPECT_EQ(rom_area_checksum(), r.sum) << std::hex << r.offset;
  }
}

struct restore_case {
  const char *name;
  std::vector<u8> file;
  bool missing;
};

class RomRestore : public memory_fixture, public ::testing::WithParamInterface<restore_case> {};

// A ROM area changed in its host memory (a disk read into it, a bootstrap's shadow writes)
// is loaded again by the next machine reset.
TEST_P(RomRestore, ChangedRomIsBackAfterTheNextReset) {
  // The snapshot, the checksum and both flags are taken before the damage; after the rebuild all
  // of them must be as they were, for the built-in ROM as well as for files.
  const restore_case &c = GetParam();
  temp_file rom(c.name, c.file);
  set_up_memory_from(c.missing ? missing_rom_path() : rom.path());
  const int builtin = builtin_rom_active;
  const int header = rom_header_seen;
  std::vector<u8> before(rom_image, rom_image + rom_area_size);
  const u32 checksum = rom_checksum;

  // Written straight to the host memory, past the bank's write routines. The exclusive-or with a
  // nonzero pattern changes each word whatever it held.
  for (u32 a : {0xF80000u, 0xF80008u, 0xF9ABCEu, 0xFFFFFEu}) host_word(rom_image, a & rom_area_mask) ^= 0x5A5A;
  // Several changes could cancel out in a sum that wraps, so the test first makes sure that these
  // do not.
  ASSERT_NE(rom_area_checksum(), checksum);

  rebuild_memory_map();
  EXPECT_EQ(std::memcmp(rom_image, before.data(), rom_area_size), 0);
  EXPECT_EQ(rom_checksum, checksum);
  EXPECT_EQ(builtin_rom_active, builtin);
  EXPECT_EQ(rom_header_seen, header);
}

INSTANTIATE_TEST_SUITE_P(Files, RomRestore,
                         ::testing::Values(restore_case{"r512", rom_bytes(512 * kib), false},
                                           restore_case{"r256", rom_bytes(256 * kib), false},
                                           restore_case{"rheader", with_header(rom_bytes(256 * kib)), false},
                                           restore_case{"rbuiltin", {}, true}),
                         [](const ::testing::TestParamInfo<restore_case> &info) { return std::string(info.param.name); });

TEST_F(KickstartImage, UnchangedRomIsNotReadAgain) {
  temp_file rom("keep.rom", rom_bytes(512 * kib));
  // Both the held file and the file on disk must go before the rebuild. If the rebuild tried to
  // load the ROM again, it would find no file and fall back to the built-in one.
  set_up_memory_from(rom.path());
  // With the held file dropped and the file gone, an unchanged ROM still stands.
  romfile_forget();
  std::remove(rom.path());
  rebuild_memory_map();
  EXPECT_EQ(builtin_rom_active, 0);
  EXPECT_EQ(map_read_long(0xF80000), 0x00080000u);
  // This is the reset PC of the generated image. The built-in ROM has 0x00F80008 here but the same
  // stack pointer, so the PC tells the two apart and the long before it does not.
  EXPECT_EQ(map_read_long(0xF80004), 0x00F80010u);
}

TEST_F(KickstartImage, EveryRebuildLeavesChipRamZero) {
  set_up_memory_from(missing_rom_path());
  // The step of 0x1002 moves the offset within each 4 KB block, so the marks do not all fall on
  // the same place in a block.
  for (u32 a = 0; a < 0x100000; a += 0x1002) chip_ram_bank.write_word(a, 0xBEEF);
  chip_ram_bank.write_long(4, 0x12345678);
  rebuild_memory_map();
  for (u32 a = 0; a < 0x100000; a += 0x1002) ASSERT_EQ(chip_ram_bank.read_word(a), 0u) << std::hex << a;
  EXPECT_EQ(chip_ram_bank.read_long(4), 0u);
}

TEST_F(KickstartImage, NewChipRamIsZeroAtItsFirstMapping) {
  set_up_memory_from(missing_rom_path());
  EXPECT_EQ(chip_ram_allocated, 0x100000u);
  EXPECT_EQ(chip_ram_mask, 0xFFFFFu);
  for (u32 a = 0; a < 0x100000; a += 0x777 * 2) ASSERT_EQ(chip_ram_bank.read_word(a), 0u) << std::hex << a;
}

// Chip RAM fills at least pages 0x00 to 0x1F, repeating when it is smaller. The last word of the
// RAM must therefore also be the last word of the last chip page: with 0x80000 bytes, a write at
// 0x7FFFE is read back at 0x1FFFFE, in the fourth repetition.
TEST_F(KickstartImage, ChipRamOfAnotherSizeIsMappedByItsSize) {
  set_up_memory_from(missing_rom_path());
  struct row {
    u32 size;
    u32 last_chip_page;
    u32 first_gap_page;
  };
  for (const row &r : {row{0x80000, 0x1F, 0x20}, row{0x200000, 0x1F, 0x20}, row{0x400000, 0x3F, 0x40}}) {
    chip_ram_size = r.size;
    rebuild_memory_map();
    EXPECT_EQ(chip_ram_allocated, r.size);
    EXPECT_EQ(bank_page_table[r.last_chip_page], &chip_ram_bank) << std::hex << r.size;
    EXPECT_EQ(bank_page_table[r.first_gap_page], &unmapped_bank) << std::hex << r.size;
    EXPECT_EQ(bank_page_table[0x9F], &unmapped_bank) << std::hex << r.size;
    chip_ram_bank.write_word(r.size - 2, 0x4321);
    EXPECT_EQ(map_read_word((r.last_chip_page << 16) + 0xFFFE), 0x4321u) << std::hex << r.size;
  }
  chip_ram_size = 0x100000;
}

// The set-up is spelled out because set_up_memory_from would put chip_ram_size back to 1 MB. It
// stands inside the death statement, so it runs in the child process and leaves this process's
// memory alone. The threadsafe style starts that child as a fresh run of the test program.
TEST(KickstartImageDeathTest, UnusableChipRamSizeEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::snprintf(rom_path, sizeof rom_path, "%s", missing_rom_path());
        rtarea_alloc();
        chip_ram_size = 0x123456;
        setup_memory();
      },
      ::testing::ExitedWithCode(1), "Unsupported chip RAM size");
}

// --- The 8 KB bootstrap ROM ---

class Bootstrap : public memory_fixture {
 protected:
  // The file object is a member so that the file stays on disk for the whole test, where later
  // rebuilds can find it. The salt gives this image other words than the unsalted ROMs.
  void SetUp() override {
    image_ = rom_bytes(8 * kib, 0x00080000, 0x00F80010, 0x77);
    file_ = std::make_unique<temp_file>("boot8k.rom", image_);
    set_up_memory_from(file_->path());
  }
  // Checks the lower half: the 8 KB image at 0xF80000 and again 128 KB higher, with zeros from the
  // end of each copy to the end of its 128 KB block. A failed ASSERT here ends only this helper,
  // not the test that called it.
  void expect_bootstrap_in_place() {
    EXPECT_EQ(bootstrap_shadow_on, 1);
    for (u32 offset = 0; offset < 8 * kib; offset += 0x86) {
      ASSERT_EQ(map_read_word(0xF80000 + offset), image_word(image_, offset)) << std::hex << offset;
      ASSERT_EQ(map_read_word(0xFA0000 + offset), image_word(image_, offset)) << std::hex << offset;
    }
    for (u32 a : {0xF82000u, 0xF9FFFEu, 0xFA2000u, 0xFBFFFEu}) EXPECT_EQ(map_read_word(a), 0u) << std::hex << a;
  }
  std::vector<u8> image_;
  std::unique_ptr<temp_file> file_;
};

TEST_F(Bootstrap, StandsTwiceInTheLowerHalfWithTheShadowOn) {
  EXPECT_EQ(builtin_rom_active, 0);
  ASSERT_NE(bootstrap_copy, nullptr);
  expect_bootstrap_in_place();
}

TEST_F(Bootstrap, EveryResetPutsItBack) {
  // Wipes the lower half, both copies included, and turns the shadow off, so the rebuild has to
  // restore the contents and the flag alike.
  std::memset(rom_image, 0x33, rom_area_size / 2);
  bootstrap_shadow_on = 0;
  rebuild_memory_map();
  expect_bootstrap_in_place();
}

enum class width { byte, word, longword };

// Runs the same test through the bank's byte, word and long routines, each of which has to handle
// the shadow by itself.
class BootstrapShadow : public Bootstrap, public ::testing::WithParamInterface<width> {
 protected:
  void write(u32 a, u32 v) {
    switch (GetParam()) {
      case width::byte: kickstart_bank.write_byte(a, v); break;
      case width::word: kickstart_bank.write_word(a, v); break;
      case width::longword: kickstart_bank.write_long(a, v); break;
    }
  }
  u32 read(u32 a) {
    switch (GetParam()) {
      case width::byte: return kickstart_bank.read_byte(a);
      case width::word: return kickstart_bank.read_word(a);
      case width::longword: return kickstart_bank.read_long(a);
    }
    return 0;
  }
};

TEST_P(BootstrapShadow, WritesReachTheUpperHalfUntilOneLandsBelowIt) {
  // The value fills exactly the width under test, so what is read back compares equal without
  // masking.
  const u32 value = GetParam() == width::byte ? 0xA5 : GetParam() == width::word ? 0xA55A : 0xA55A1234;
  write(0xFC0100, value);
  EXPECT_EQ(read(0xFC0100), value);
  write(0xFFFFF0, value);
  EXPECT_EQ(read(0xFFFFF0), value);

  // The last word of the lower half is the closest a write can come to the upper half and still
  // count as below it. A long starting here reaches into 0xFC0000, yet its start address decides.
  write(0xFBFFFE, value);
  EXPECT_EQ(bootstrap_shadow_on, 0);
  // The upper half now stands in the lower half as well; the write itself is dropped.
  EXPECT_EQ(read(0xF80100), value);
  EXPECT_EQ(read(0xFBFFF0), value);
  // Had the write been stored after the copy, the two halves would differ at 0x3FFFE.
  EXPECT_EQ(std::memcmp(rom_image, rom_image + rom_area_size / 2, rom_area_size / 2), 0);
  EXPECT_EQ(read(0xFBFFFE), read(0xFFFFFE));

  // From now on the ROM area is read-only to the bank's routines.
  std::vector<u8> after(rom_image, rom_image + rom_area_size);
  // One write goes to each half. The inverted value differs in every bit from what 0xFC0100 holds,
  // so a write that got through there would show in the comparison.
  write(0xFBFFFE, ~value);
  write(0xFC0100, ~value);
  EXPECT_EQ(std::memcmp(rom_image, after.data(), rom_area_size), 0);
}

INSTANTIATE_TEST_SUITE_P(Widths, BootstrapShadow, ::testing::Values(width::byte, width::word, width::longword));

}  // namespace
}  // namespace core_test
