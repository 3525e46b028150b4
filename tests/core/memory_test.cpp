// The page tables, bank mapping and mirroring, the banks of chip RAM, unmapped space and
// the trap area, and the host memory that emulated memory lives in.
#include <cstring>

#include "chipset/chipset.h"
#include "cia/cia.h"
#include "core_fixture.h"
#include "cpu/core.h"
#include "io/battery_clock.h"

namespace core_test {
namespace {

using MemoryMap = memory_fixture;

TEST_F(MemoryMap, ResultingMapWithOneMegabyteOfChipRam) {
  set_up_memory_from(missing_rom_path());
  struct row {
    u32 page;
    memory_bank *bank;
  };
  const row rows[] = {
      {0x00, &chip_ram_bank},    {0x1F, &chip_ram_bank},      {0x20, &unmapped_bank},   {0x9F, &unmapped_bank},
      {0xA0, &cia_io_bank},      {0xBF, &cia_io_bank},        {0xC0, &custom_io_bank},  {0xDB, &custom_io_bank},
      {0xDC, &battery_clock_bank}, {0xDD, &custom_io_bank},   {0xDF, &custom_io_bank},  {0xE0, &unmapped_bank},
      {0xEF, &unmapped_bank},    {0xF0, &trap_area_bank},     {0xF1, &unmapped_bank},   {0xF7, &unmapped_bank},
      {0xF8, &kickstart_bank},   {0xFF, &kickstart_bank},     {0x100, &unmapped_bank},  {0xFFFF, &unmapped_bank},
  };
  for (const row &r : rows) EXPECT_EQ(bank_page_table[r.page], r.bank) << std::hex << "page 0x" << r.page;
}

TEST_F(MemoryMap, OneMegabyteOfChipRamIsSeenTwice) {
  set_up_memory_from(missing_rom_path());
  const u32 addresses[] = {0x000000, 0x000100, 0x07FFFE, 0x0ABCDE, 0x0FFFFE};
  u32 value = 0x1111;
  for (u32 a : addresses) {
    chip_ram_bank.write_word(a, value);
    EXPECT_EQ(map_read_word(a + 0x100000), value) << std::hex << a;
    // The host pointer of the mirror is the same memory, through page_host_base.
    const u16 *mirror = reinterpret_cast<const u16 *>(page_host_base[(a + 0x100000) >> 16] + a + 0x100000);
    EXPECT_EQ(mirror, reinterpret_cast<const u16 *>(chip_ram + a)) << std::hex << a;
    // And the processor reaches it too.
    const core_bank_entry &e = core_read_word_table[(a + 0x100000) >> 16];
    EXPECT_EQ(e.read, nullptr);
    EXPECT_EQ(*reinterpret_cast<const u16 *>(e.base + a + 0x100000), value) << std::hex << a;
    value += 0x1111;
  }
}

TEST_F(MemoryMap, ChipRamByteLanes) {
  set_up_memory_from(missing_rom_path());
  chip_ram_bank.write_word(0x2000, 0x1234);
  EXPECT_EQ(chip_ram_bank.read_byte(0x2000), 0x12u);
  EXPECT_EQ(chip_ram_bank.read_byte(0x2001), 0x34u);
  EXPECT_EQ(host_word(chip_ram, 0x2000), 0x1234);  // a host-order word
  chip_ram_bank.write_byte(0x2003, 0xAB);
  chip_ram_bank.write_byte(0x2002, 0xCD);
  EXPECT_EQ(chip_ram_bank.read_word(0x2002), 0xCDABu);
  chip_ram_bank.write_long(0x3000, 0x89ABCDEF);
  EXPECT_EQ(chip_ram_bank.read_word(0x3000), 0x89ABu);
  EXPECT_EQ(chip_ram_bank.read_word(0x3002), 0xCDEFu);
  EXPECT_EQ(chip_ram_bank.read_long(0x3000), 0x89ABCDEFu);
  // A word at an odd address is the word at the even address below.
  EXPECT_EQ(chip_ram_bank.read_word(0x3001), 0x89ABu);
  // Only the low bits of a value are stored.
  chip_ram_bank.write_byte(0x4000, 0x1FF);
  EXPECT_EQ(chip_ram_bank.read_word(0x4000), 0xFF00u);
}

TEST_F(MemoryMap, AccessesAtTheEndOfChipRamStayInside) {
  set_up_memory_from(missing_rom_path());
  chip_ram_bank.write_word(0, 0x5555);
  chip_ram_bank.write_long(0xFFFFE, 0xAAAA7777);  // the low word wraps to address 0
  EXPECT_EQ(chip_ram_bank.read_word(0xFFFFE), 0xAAAAu);
  EXPECT_EQ(chip_ram_bank.read_word(0), 0x7777u);
  EXPECT_EQ(chip_ram_bank.read_long(0x1FFFFE), 0xAAAA7777u);
  EXPECT_EQ(chip_ram_bank.host_address(0x1FFFFE), chip_ram + 0xFFFFE);
  EXPECT_NE(chip_ram_bank.range_check(0xFFE00, 0x200), 0);
  EXPECT_EQ(chip_ram_bank.range_check(0xFFE02, 0x200), 0);
}

struct mapping_case {
  u32 real_size;
  u32 pages;
  bool mapped;
  u32 repetition_pages;  // pages per repetition when mapped
};

class MapBankPages : public memory_fixture, public ::testing::WithParamInterface<mapping_case> {};

// A bank with host memory over pages from 0x300 on: the processor never sees pages there,
// so only the machine-side tables change.
TEST_P(MapBankPages, RepeatsTheRegionOverItsRun) {
  const mapping_case &c = GetParam();
  static u8 host[0x100000];
  static memory_bank bank = chip_ram_bank;
  bank.host_base = host;
  const u32 first = 0x300;
  for (u32 p = first; p < first + c.pages; p++) {
    bank_page_table[p] = &unmapped_bank;
    page_host_base[p] = reinterpret_cast<uintptr_t>(&unmapped_bank) + 1;
  }
  map_bank_pages(&bank, first, c.pages, c.real_size);
  for (u32 i = 0; i < c.pages; i++) {
    u32 page = first + i;
    if (!c.mapped) {
      EXPECT_EQ(bank_page_table[page], &unmapped_bank) << i;
      continue;
    }
    EXPECT_EQ(bank_page_table[page], &bank) << i;
    u32 start = first + i / c.repetition_pages * c.repetition_pages;
    EXPECT_EQ(page_host_base[page], reinterpret_cast<uintptr_t>(host) - (static_cast<uintptr_t>(start) << 16)) << i;
    // The first byte of every repetition is the region's first byte.
    if (page == start) {
      EXPECT_EQ(page_host_base[page] + (static_cast<uintptr_t>(page) << 16), reinterpret_cast<uintptr_t>(host));
    }
  }
  map_bank_pages(&unmapped_bank, first, c.pages, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapBankPages,
                         ::testing::Values(mapping_case{0x80000, 8, true, 8},     // one repetition
                                           mapping_case{0x100000, 8, false, 0},   // bigger than the run
                                           mapping_case{0, 8, true, 8},           // the bank as one block
                                           mapping_case{0x20000, 8, true, 2},     // four repetitions
                                           mapping_case{0x100000, 32, true, 16},  // chip RAM seen twice
                                           mapping_case{0x10000, 3, true, 1}));

TEST_F(MemoryMap, PagesOfBanksWithoutHostMemoryHaveOddHostBase) {
  set_up_memory_from(missing_rom_path());
  for (memory_bank *bank : {&custom_io_bank, &cia_io_bank, &battery_clock_bank, &trap_area_bank, &unmapped_bank}) {
    map_bank_pages(bank, 0x400, 2, 0);
    EXPECT_EQ(page_host_base[0x400], reinterpret_cast<uintptr_t>(bank) + 1);
    EXPECT_EQ(page_host_base[0x400] & 1, 1u);
    EXPECT_EQ(page_host_base[0x401], reinterpret_cast<uintptr_t>(bank) + 1);
  }
  for (u32 page : {0xA0u, 0xC0u, 0xDCu, 0xF0u, 0x20u}) EXPECT_EQ(page_host_base[page] & 1, 1u) << std::hex << page;
  // Pages above the processor's 24-bit space wrap to the 16-bit page index.
  map_bank_pages(&cia_io_bank, 0xFFFF, 2, 0);
  EXPECT_EQ(bank_page_table[0xFFFF], &cia_io_bank);
  EXPECT_EQ(bank_page_table[0x0000], &cia_io_bank);
}

TEST_F(MemoryMap, UnmappedSpaceReadsAllOnesAndKeepsNothing) {
  set_up_memory_from(missing_rom_path());
  bank_access_flags = 0;
  EXPECT_EQ(map_read_long(0x300000), 0xFFFFFFFFu);
  EXPECT_EQ(bank_access_flags, 1u);
  EXPECT_EQ(map_read_word(0x300000), 0xFFFFu);
  EXPECT_EQ(map_read_byte(0x300001), 0xFFu);
  bank_access_flags = 0;
  unmapped_bank.write_word(0x300000, 0);
  unmapped_bank.write_byte(0x300000, 0);
  unmapped_bank.write_long(0x300000, 0);
  EXPECT_EQ(bank_access_flags, 2u);
  EXPECT_EQ(map_read_word(0x300000), 0xFFFFu);
  bank_access_flags = 0;
  EXPECT_EQ(unmapped_bank.range_check(0x300000, 2), 0);
  EXPECT_EQ(bank_access_flags, 1u);
  EXPECT_EQ(no_range_check(0, 1), 0);
}

TEST_F(MemoryMap, TrapAreaReadsZerosAndIgnoresWrites) {
  set_up_memory_from(missing_rom_path());
  trap_area_bank.write_long(0xF00000, 0x12345678);
  trap_area_bank.write_word(0xF0FFFE, 0x1234);
  trap_area_bank.write_byte(0xF08001, 0x12);
  for (u32 a : {0xF00000u, 0xF00001u, 0xF08000u, 0xF0FFFEu, 0xF0FFFFu}) {
    EXPECT_EQ(map_read_long(a), 0u) << std::hex << a;
    EXPECT_EQ(map_read_word(a), 0u) << std::hex << a;
    EXPECT_EQ(map_read_byte(a), 0u) << std::hex << a;
  }
  // What lands in the block (a sector copied there) is seen big-endian, and is cleared
  // at the next rebuild.
  rtarea[0xFFFF] = 0x12;
  rtarea[0] = 0x34;
  EXPECT_EQ(map_read_word(0xF0FFFF), 0x1234u);  // the second byte wraps to the start
  rebuild_memory_map();
  EXPECT_EQ(map_read_word(0xF0FFFF), 0u);
}

TEST_F(MemoryMap, HostAddressesOfHandlerBanksLeaveRoomForASector) {
  set_up_memory_from(missing_rom_path());
  EXPECT_EQ(trap_area_bank.host_address(0xF00010), rtarea + 0x10);
  EXPECT_EQ(trap_area_bank.host_address(0xF0FFF0), rtarea + 0x10000 - fallback_copy_room);
}

struct fallback_case {
  u32 first_long;
  u32 offset;
};

class FallbackHostAddress : public memory_fixture, public ::testing::WithParamInterface<fallback_case> {};

TEST_P(FallbackHostAddress, RequestsAResetAndPointsInsideTheRomArea) {
  const fallback_case &c = GetParam();
  temp_file rom("fallback.rom", rom_bytes(512 * kib, c.first_long));
  set_up_memory_from(rom.path());
  for (memory_bank *bank : {&unmapped_bank, &cia_io_bank}) {
    run_request = 0;
    cpu_service_flags = 0;
    EXPECT_EQ(bank->host_address(0xBFE001), rom_image + c.offset) << std::hex << c.first_long;
    EXPECT_EQ(run_request, 2);
    EXPECT_EQ(cpu_service_flags & service_leave_slice, service_leave_slice);
  }
  run_request = 0;
  cpu_service_flags = 0;
}

INSTANTIATE_TEST_SUITE_P(Cases, FallbackHostAddress,
                         ::testing::Values(fallback_case{0x00080000, 0}, fallback_case{0x12345678, 0x45678},
                                           fallback_case{0x12345679, 0x45678},           // kept even
                                           fallback_case{0x0007FFF0, 0x80000 - 512},     // kept a sector from the end
                                           fallback_case{0x0007FE00, 0x7FE00}));

TEST(GuardedMemory, GuardAreasAreZeroedAndOwned) {
  u8 *p = host_alloc_guarded(0x1000);
  ASSERT_NE(p, nullptr);
  for (std::size_t i = 1; i <= host_guard_before; i += 0x3F) EXPECT_EQ(p[-static_cast<std::ptrdiff_t>(i)], 0) << i;
  for (std::size_t i = 0; i < 0x1000 + host_guard_after; i += 0x3F) EXPECT_EQ(p[i], 0) << i;
  // Both ends belong to the allocation (the address sanitizer would stop here otherwise).
  p[-static_cast<std::ptrdiff_t>(host_guard_before)] = 1;
  p[0x1000 + host_guard_after - 1] = 1;
  host_free_guarded(p);
  host_free_guarded(nullptr);
}

}  // namespace
}  // namespace core_test
