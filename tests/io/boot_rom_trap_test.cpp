// The built-in boot ROM's services over the real memory map: the sector reads that a
// request block asks for (and their bounds), the memory queries, the quit, the boot of a
// boot block with its stand-in library, and a Kickstart loaded from disk that stays for
// the reset after it.
#include "cia/cia.h"
#include "core/boot_rom.h"
#include "core/rom.h"
#include "cpu/core.h"
#include "floppy_fixture.h"

namespace floppy_test {
namespace {

u32 &reg(unsigned n) { return live_context.regs[n]; }

class BootRom : public floppy_fixture {
 protected:
  void SetUp() override {
    floppy_fixture::SetUp();
    std::snprintf(rom_path, sizeof rom_path, "%s", path("no-kickstart.rom").c_str());
    romfile_forget();
    chip_ram_size = 0x100000;
    rtarea_alloc();
    setup_memory();
    ASSERT_EQ(builtin_rom_active, 1);
    static bool chips_set_up = false;
    if (!chips_set_up) chipset_setup();
    chips_set_up = true;
    init_event_slots();
    chipset_reset();
    std::memset(chip_ram, 0, chip_ram_allocated);
    run_request = 0;
    cpu_service_flags = 0;
    live_context.pc = 0xF80008;
  }
  void TearDown() override {
    run_request = 0;
    cpu_service_flags = 0;
    floppy_fixture::TearDown();
    free_emulated_memory();
    romfile_forget();
  }

  void insert_df0(const bytes &image) {
    write_file(path("df0.adf"), image);
    ASSERT_EQ(floppy_load_image(0, path("df0.adf").c_str()), 1);
  }
  void request(u32 block, u32 command, u32 destination, u32 offset, u32 length) {
    map_write_word(block + 28, command);
    map_write_long(block + 40, destination);
    map_write_long(block + 44, offset);
    map_write_long(block + 36, length);
    reg(reg_a0 + 1) = block;
  }
};

struct read_case {
  const char *name;
  u32 command;
  u32 offset;
  u32 length;
  u32 bytes_read;  // from the disk at offset, placed at the destination in order
};

class SectorRequests : public BootRom, public ::testing::WithParamInterface<read_case> {};

TEST_P(SectorRequests, ReadWholeSectorsInDiskOrder) {
  const read_case &c = GetParam();
  bytes adf = adf_bytes(adf_size, 3);
  insert_df0(adf);
  const u32 destination = 0x20000;
  ASSERT_EQ(map_read_long(destination), 0u);
  request(0x800, c.command, destination, c.offset, c.length);
  boot_rom_trap(3);
  for (u32 k = 0; k < c.bytes_read; k++) ASSERT_EQ(map_read_byte(destination + k), adf[c.offset + k]) << k;
  EXPECT_EQ(map_read_long(destination + c.bytes_read), 0u);
  EXPECT_EQ(map_read_long(0x800 + 40), destination);  // the block is not written back
}

INSTANTIATE_TEST_SUITE_P(
    Table, SectorRequests,
    ::testing::Values(read_case{"two_of_track_0", 2, 0, 0x400, 0x400},
                      read_case{"two_of_track_1", 2, 0x1600, 0x400, 0x400},
                      read_case{"across_a_track", 2, 0x1400, 0x400, 0x400},
                      read_case{"motor_command", 9, 0x1400, 0x400, 0},
                      read_case{"command_8002", 0x8002, 0x2C00, 0x600, 0x600},
                      read_case{"remainder_ignored", 2, 0x200, 0x5FF, 0x400},
                      read_case{"less_than_a_sector", 2, 0, 0x1FF, 0},
                      read_case{"one_whole_sector_of_0x3FF", 2, 0, 0x3FF, 0x200},
                      read_case{"other_command", 3, 0, 0x400, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BootRom, OffsetInsideASectorReadsTheWholeSector) {
  bytes adf = adf_bytes(adf_size, 3);
  insert_df0(adf);
  request(0x800, 2, 0x20000, 0x3FF, 0x200);
  boot_rom_trap(3);
  for (u32 k = 0; k < 512; k++) ASSERT_EQ(map_read_byte(0x20000 + k), adf[0x200 + k]) << k;
}

TEST_F(BootRom, RequestsAreBoundedToTheDiskAndToMemory) {
  bytes adf = adf_bytes(adf_size, 4);
  insert_df0(adf);
  // Far longer than the disk: reads the disk once, over chip RAM as it repeats.
  request(0x800, 2, 0x80000, 0, 0xFFFFFFFF);
  boot_rom_trap(3);
  EXPECT_EQ(map_read_byte(0x80000), adf[0]);
  EXPECT_EQ(map_read_byte(0x80000 + adf_size - 1), adf[adf_size - 1]);
  EXPECT_EQ(map_read_byte(0x80000 + adf_size - 1 - 0x100000), adf[adf_size - 1]);
  EXPECT_EQ(map_read_long(0x80000 + adf_size - 0x100000), 0u);
  // Beyond the end of the disk: nothing.
  std::memset(chip_ram, 0, chip_ram_allocated);
  request(0x800, 2, 0x20000, 0xFFFFFE00, 0x10000);
  boot_rom_trap(3);
  for (u32 a = 0x20000; a < 0x30000; a += 2) ASSERT_EQ(map_read_word(a), 0u) << a;
  // Into memory that is not there: nothing lands and nothing else happens.
  request(0x800, 2, 0x300000, 0, 0x800);
  boot_rom_trap(3);
  EXPECT_EQ(run_request, 0);
  // Into the trap area, which always reads as zeros.
  request(0x800, 2, 0xF00000, 0, 0x800);
  boot_rom_trap(3);
  EXPECT_EQ(map_read_long(0xF00000), 0u);
}

TEST_F(BootRom, SectorReadUsesDf0WhateverTheCaller) {
  write_file(path("df1.adf"), adf_bytes(adf_size, 9));
  ASSERT_EQ(floppy_load_image(1, path("df1.adf").c_str()), 1);
  floppy_read_sector(0, 0, 0x20000);
  EXPECT_EQ(map_read_long(0x20000), 0u);  // df0 is empty
  bytes adf = adf_bytes(adf_size, 5);
  insert_df0(adf);
  floppy_read_sector(3, 7, 0x20001);  // odd destinations keep the byte order
  for (u32 k = 0; k < 512; k++) ASSERT_EQ(map_read_byte(0x20001 + k), adf[3 * track_bytes + 7 * 512 + k]) << k;
}

struct query_case {
  u32 service;
  u32 d1;
  u32 a1;
  u32 d0;  // expected
};

TEST_F(BootRom, MemoryQueriesAndServicesWithoutEffect) {
  const query_case cases[] = {
      {5, 0, 0, 0x70000}, {5, 4, 0, 0}, {6, 0, 0, 0xF000}, {6, 0xFF, 0, 0},
      {7, 0, 0x1234, 0x1234}, {4, 0, 0, 0xDEAD}, {9, 0, 0, 0xDEAD}, {0x100, 0, 0, 0xDEAD},
  };
  for (const query_case &c : cases) {
    reg(reg_d0) = 0xDEAD;
    reg(reg_d0 + 1) = c.d1;
    reg(reg_a0 + 1) = c.a1;
    live_context.pc = 0xF80100;
    boot_rom_trap(c.service);
    EXPECT_EQ(reg(reg_d0), c.d0) << c.service;
    EXPECT_EQ(live_context.pc, 0xF80100u) << c.service;
    EXPECT_EQ(run_request, 0);
  }
}

TEST_F(BootRom, QuitAndIdleLoop) {
  boot_rom_trap(8);
  EXPECT_EQ(live_context.pc, 0xF80010u);
  live_context.pc = 0;
  boot_rom_trap(1);
  EXPECT_EQ(run_request, -1);
  EXPECT_EQ(live_context.pc, 0xF80010u);
}

TEST_F(BootRom, EmptyDf0Quits) {
  boot_rom_trap(0);
  EXPECT_EQ(run_request, -1);
  EXPECT_EQ(live_context.pc, 0xF80010u);
}

// Both CIAs hold an enabled request (the keyboard's serial byte, the disk's index pulse):
// the acknowledge reads their ICRs, so clearing INTREQ does not bring the requests back.
TEST_F(BootRom, AcknowledgeClearsEveryRequestAndTheCiaRequestsBehindThem) {
  cia_write_register(cia_a, cia_icr, 0x80 | cia_icr_sp);
  cia_write_register(cia_b, cia_icr, 0x80 | cia_icr_flg);
  cia_raise_icr(cia_a, cia_icr_sp);
  cia_b_flag_pulse();
  write_intreq(0x8000 | 0x0024);
  ASSERT_EQ(INTREQ & 0x202C, 0x202C);
  boot_rom_trap(2);
  EXPECT_EQ(map_read_word(0xDFF01E) & 0x3FFF, 0u);
  EXPECT_EQ(cia_a.icr, 0u);
  EXPECT_EQ(cia_b.icr, 0u);
}

TEST_F(BootRom, BootBlockGetsTheStandInLibraryAndTheMachineSetUp) {
  bytes adf = adf_bytes(adf_size, 6);
  std::memcpy(adf.data(), "DOS\0", 4);
  insert_df0(adf);
  split_sr(0x2700);
  boot_rom_trap(0);
  EXPECT_EQ(build_sr(), 0);
  EXPECT_EQ(live_context.sr, 0);
  EXPECT_EQ(live_context.pc, 0x400Cu);
  EXPECT_EQ(reg(reg_a0 + 6), 0x676u);
  EXPECT_EQ(reg(reg_a0 + 1), 0x800u);
  EXPECT_EQ(reg(reg_a7), 0x80000u);
  EXPECT_EQ(reg(reg_inactive_sp), 0x800u);
  for (u32 v = 2; v <= 47; v++) ASSERT_EQ(map_read_long(4 * v), 0xF8001Au) << v;
  EXPECT_EQ(map_read_long(4), 0x676u);
  for (u32 e = 0x406; e <= 0x670; e += 6) ASSERT_EQ(map_read_word(e), 0x4EF9u) << e;
  const u32 targets[][2] = {{0x4B0, 0xF80014}, {0x5A0, 0xF80020}, {0x5B2, 0xF80026}, {0x5AC, 0xF8002C}, {0x5A6, 0xF8002A}, {0x408, 0xF8000C}};
  for (const auto &t : targets) EXPECT_EQ(map_read_long(t[0]), t[1]) << std::hex << t[0];
  EXPECT_EQ(map_read_byte(0x79F), 0u);
  EXPECT_EQ(map_read_long(0x3000), 0xFFFFFFFEu);
  for (u32 k = 0; k < 2048; k++) ASSERT_EQ(map_read_byte(0x4000 + k), adf[k]) << k;
  EXPECT_EQ(map_read_long(0x4000 + 2048), 0u);
  EXPECT_EQ(map_read_word(0x800 + 28), 2u);
  EXPECT_EQ(COP1LC, 0x3000u);
  EXPECT_EQ(INTENA, 0x602C);
  EXPECT_EQ(cia_b.prb, 0xF7u);
  // The CIA-B port write selected df0 with its motor on.
  EXPECT_EQ(floppy_drives[0].motor_off, 0);
  EXPECT_EQ(select_mask & 1, 0);
  EXPECT_EQ(builtin_rom_active, 1);
}

TEST_F(BootRom, KickstartFromDiskStaysForTheResetAfterIt) {
  bytes adf = adf_bytes(adf_size, 7);
  std::memcpy(adf.data(), "KICK", 4);
  insert_df0(adf);
  boot_rom_trap(0);
  EXPECT_TRUE(floppy_drive_empty(0));
  EXPECT_EQ(builtin_rom_active, 0);
  EXPECT_EQ(run_request, 2);
  EXPECT_EQ(live_context.pc, 0xFC0002u);
  for (u32 k = 0; k < 0x40000; k += 0x101) {
    ASSERT_EQ(map_read_byte(0xF80000 + k), adf[0x200 + k]) << k;
    ASSERT_EQ(map_read_byte(0xFC0000 + k), adf[0x200 + k]) << k;
  }
  EXPECT_EQ(rom_checksum, rom_area_checksum());
  // The reset's memory rebuild finds the ROM unchanged and keeps it.
  rebuild_memory_map();
  EXPECT_EQ(map_read_byte(0xF80007), adf[0x207]);
  EXPECT_EQ(map_read_long(0xF80000), get_be32(adf, 0x200));
  EXPECT_EQ(builtin_rom_active, 0);
}

}  // namespace
}  // namespace floppy_test
