// CIA register access: the bus decoding of both chips, the time-of-day latch and alarm,
// interrupt control and the ports (with the ROM overlay at address 0).
#include <gtest/gtest.h>

#include <cstdio>

#include "core/boot_rom.h"
#include "core/memory.h"
#include "io/diskfile.h"
#include "io/cia_fixture.h"

using namespace cia_test;

namespace {

// The kind picks which handler of cia_io_bank a row calls, and with it the meaning of the row's
// value: an expected result for the three reads, the data for the three writes. A new kind needs
// its own case in DecodesChipsAndLanes and, if it reads, a place in is_read there.
enum access_kind { read_word, read_byte, read_long, write_word, write_byte, write_long };

// One access and its outcome. Address bits 8 to 11 name the register, bit 12 clear selects CIA-A
// and bit 13 clear CIA-B: 0xBFC200 is register 2 of both chips, 0xBFD200 of CIA-B alone. In a word
// CIA-B has the high byte and CIA-A the low one, and an unselected chip reads as 0xFF, hence
// 0x34FF. A long write is two word writes to the same register, so 0x11223344 leaves the bytes of
// its second word, 0x33 and 0x44.
struct bus_case {
  const char *name;
  access_kind kind;
  u32 address;
  u32 value;     // written value, or the expected read result
  u32 a_ddrb;    // DDRB of both chips after the access (reads: untouched)
  u32 b_ddrb;
};

// DDRA of CIA-A holds 0x12 and of CIA-B 0x34 (register 2); writes go to DDRB (register 3),
// both of which start at 0x55.
const bus_case bus_cases[] = {
    {"word_both_chips", read_word, 0xBFC200, 0x3412, 0x55, 0x55},
    {"word_cia_b_only", read_word, 0xBFD200, 0x34FF, 0x55, 0x55},
    {"word_cia_a_only", read_word, 0xBFE200, 0xFF12, 0x55, 0x55},
    {"word_neither", read_word, 0xBFF200, 0xFFFF, 0x55, 0x55},
    {"word_other_mirror", read_word, 0xA0C200, 0x3412, 0x55, 0x55},
    {"byte_odd_cia_a", read_byte, 0xBFE201, 0x12, 0x55, 0x55},
    {"byte_even_with_cia_a_only", read_byte, 0xBFE200, 0xFF, 0x55, 0x55},
    {"byte_even_cia_b", read_byte, 0xBFD200, 0x34, 0x55, 0x55},
    {"byte_odd_with_cia_b_only", read_byte, 0xBFD201, 0xFF, 0x55, 0x55},
    {"byte_odd_both_selected", read_byte, 0xBFC201, 0x12, 0x55, 0x55},
    {"byte_even_both_selected", read_byte, 0xBFC200, 0x34, 0x55, 0x55},
    {"long_both_chips", read_long, 0xBFC200, 0x34123412, 0x55, 0x55},
    {"write_word_both", write_word, 0xBFC300, 0xABCD, 0xCD, 0xAB},
    {"write_word_cia_b", write_word, 0xBFD300, 0xABCD, 0x55, 0xAB},
    {"write_word_cia_a", write_word, 0xBFE300, 0xABCD, 0xCD, 0x55},
    {"write_word_neither", write_word, 0xBFF300, 0xABCD, 0x55, 0x55},
    {"write_word_high_bits_ignored", write_word, 0xBFC300, 0x7F0102, 0x02, 0x01},
    {"write_byte_both_any_lane", write_byte, 0xBFC300, 0x1EF, 0xEF, 0xEF},
    {"write_byte_even_to_cia_a", write_byte, 0xBFE300, 0x66, 0x66, 0x55},
    {"write_byte_odd_to_cia_b", write_byte, 0xBFD301, 0x77, 0x55, 0x77},
    {"write_long_two_words", write_long, 0xBFC300, 0x11223344, 0x44, 0x33},
};

class CiaBus : public CiaMachine, public ::testing::WithParamInterface<bus_case> {};

}  // namespace

// Both DDRB registers are checked after reads too, so a read that disturbs a register fails as
// well as a write that reaches the wrong chip.
TEST_P(CiaBus, DecodesChipsAndLanes) {
  const bus_case &c = GetParam();
  cia_a.ddra = 0x12;
  cia_b.ddra = 0x34;
  cia_a.ddrb = 0x55;
  cia_b.ddrb = 0x55;
  // Cleared so that the value checked below comes from this access alone: 1 for a read, 2 for a
  // write, whatever the width.
  bank_access_flags = 0;
  switch (c.kind) {
    case read_word: EXPECT_EQ(cia_io_bank.read_word(c.address), c.value); break;
    case read_byte: EXPECT_EQ(cia_io_bank.read_byte(c.address), c.value); break;
    case read_long: EXPECT_EQ(cia_io_bank.read_long(c.address), c.value); break;
    case write_word: cia_io_bank.write_word(c.address, c.value); break;
    case write_byte: cia_io_bank.write_byte(c.address, c.value); break;
    case write_long: cia_io_bank.write_long(c.address, c.value); break;
  }
  const bool is_read = c.kind == read_word || c.kind == read_byte || c.kind == read_long;
  EXPECT_EQ(bank_access_flags, is_read ? 1u : 2u);
  EXPECT_EQ(cia_a.ddrb, c.a_ddrb);
  EXPECT_EQ(cia_b.ddrb, c.b_ddrb);
}

INSTANTIATE_TEST_SUITE_P(Table, CiaBus, ::testing::ValuesIn(bus_cases),
                         [](const ::testing::TestParamInfo<bus_case> &info) { return std::string(info.param.name); });

// Register reads have side effects, such as clearing ICR or latching the time of day, so they must
// go through the handlers and not through a host pointer.
TEST_F(CiaMachine, BankRecordServesNoHostMemory) {
  EXPECT_EQ(cia_io_bank.host_address, fallback_host_address);
  EXPECT_EQ(cia_io_bank.range_check, no_range_check);
  EXPECT_EQ(cia_io_bank.host_base, nullptr);
}

// --- Time of day ---

TEST_F(CiaMachine, TodWritesSetTheCounterAndOnlyTheLowByteStartsIt) {
  write_b(cia_tod_high, 0x01);
  write_b(cia_tod_mid, 0x02);
  EXPECT_EQ(cia_b.tod_running, 0u);
  write_b(cia_tod_low, 0x103);  // only the low 8 bits count
  EXPECT_EQ(cia_b.tod, 0x010203u);
  EXPECT_EQ(cia_b.tod_running, 1u);
  cia_line_tick();
  EXPECT_EQ(cia_b.tod, 0x010204u);
  // The byte equals the one already there, so the count stays 0x010204 and only the stop shows.
  // Writing 0x04 to the low byte below likewise changes no digit but restarts the counter.
  write_b(cia_tod_high, 0x01);  // stops the counter until the low byte is written
  cia_line_tick();
  cia_line_tick();
  EXPECT_EQ(cia_b.tod, 0x010204u);
  write_b(cia_tod_low, 0x04);
  cia_line_tick();
  EXPECT_EQ(cia_b.tod, 0x010205u);
}

// Reading the high byte freezes all three bytes until the low byte is read. Without that, a
// program reading across the carry from 0x12FFFE to 0x130001 would put together 0x120001, a time
// that never was.
TEST_F(CiaMachine, TodHighReadLatchesUntilTodLow) {
  cia_a.tod = 0x12FFFE;
  cia_a.tod_running = 1;
  EXPECT_EQ(read_a(cia_tod_high), 0x12u);
  cia_a_tod_frame_tick();
  cia_a_tod_frame_tick();
  cia_a_tod_frame_tick();  // 0x130001 now
  EXPECT_EQ(read_a(cia_tod_mid), 0xFFu);
  EXPECT_EQ(read_a(cia_tod_low), 0xFEu) << "the moment of the TOD high read";
  EXPECT_EQ(read_a(cia_tod_low), 0x01u) << "the latch is released";
  EXPECT_EQ(read_a(cia_tod_mid), 0x00u);
}

TEST_F(CiaMachine, TodCounterWrapsAtTwentyFourBits) {
  cia_b.tod = 0xFFFFFF;
  cia_b.tod_running = 1;
  // Moves the alarm away from the fixture's 0, which the wrapped counter would otherwise reach in
  // this same tick.
  cia_b.alarm = 0x123456;
  cia_line_tick();
  EXPECT_EQ(cia_b.tod, 0u);
}

TEST_F(CiaMachine, AlarmBitSteersTodWritesToTheAlarm) {
  write_a(cia_crb, cia_crb_alarm);
  write_a(cia_tod_high, 0x0A);
  write_a(cia_tod_mid, 0x0B);
  write_a(cia_tod_low, 0x0C);
  EXPECT_EQ(cia_a.alarm, 0x0A0B0Cu);
  EXPECT_EQ(cia_a.tod, 0u);
  EXPECT_EQ(cia_a.tod_running, 0u) << "an alarm write does not start the counter";
}

// After a reset the CIA-B counter stands at 0, equal to an alarm of 0. Sitting on the alarm
// raises nothing, however many lines pass, even with the alarm interrupt enabled.
TEST_F(CiaMachine, StoppedCounterOnItsAlarmRaisesNothing) {
  write_b(cia_icr, 0x80 | cia_icr_alrm);
  write_a(cia_icr, 0x80 | cia_icr_alrm);
  // Guards the premise of the test. It holds because the fixture zeroes the alarms itself;
  // reset_cias would keep those of an earlier test.
  ASSERT_EQ(cia_b.tod, cia_b.alarm);
  for (int line = 0; line < 400; line++) cia_line_tick();
  cia_a_tod_frame_tick();
  EXPECT_EQ(cia_b.icr, 0u);
  EXPECT_EQ(cia_a.icr, 0u);
  EXPECT_EQ(INTREQ & (int_exter | int_ports), 0);
}

TEST_F(CiaMachine, RunningCounterReachingItsAlarmRaisesIt) {
  write_b(cia_icr, 0x80 | cia_icr_alrm);
  write_b(cia_crb, cia_crb_alarm);
  write_b(cia_tod_high, 0);
  write_b(cia_tod_mid, 0);
  write_b(cia_tod_low, 3);
  // The alarm bit must be off before the next write, or the 0 would replace the alarm's low byte
  // and the counter would not start.
  write_b(cia_crb, 0);
  write_b(cia_tod_low, 0);  // counter from 0, running
  cia_line_tick();
  cia_line_tick();
  EXPECT_EQ(cia_b.icr, 0u);
  EXPECT_EQ(INTREQ & int_exter, 0);
  cia_line_tick();  // the tick that makes the counter equal the alarm
  EXPECT_EQ(cia_b.icr, cia_icr_alrm | cia_icr_ir);
  EXPECT_NE(INTREQ & int_exter, 0);
  // This read also clears ICR, so the check after the next tick shows that a counter past its
  // alarm sets nothing anew.
  EXPECT_EQ(read_b(cia_icr), 0x84u);
  cia_line_tick();
  EXPECT_EQ(cia_b.icr, 0u) << "past the alarm nothing more";
}

// CIA-A's counter moves by frame ticks and its request goes to PORTS, where CIA-B counts lines and
// requests EXTER. The low byte write is still needed to start it.
TEST_F(CiaMachine, CiaAAlarmCountsFramesAndRequestsPorts) {
  write_a(cia_icr, 0x80 | cia_icr_alrm);
  cia_a.alarm = 2;
  write_a(cia_tod_low, 0);
  cia_a_tod_frame_tick();
  EXPECT_EQ(INTREQ & int_ports, 0);
  cia_a_tod_frame_tick();
  EXPECT_EQ(cia_a.icr, cia_icr_alrm | cia_icr_ir);
  EXPECT_NE(INTREQ & int_ports, 0);
}

TEST_F(CiaMachine, ResetKeepsTheAlarms) {
  cia_a.alarm = 0x111111;
  cia_b.alarm = 0x222222;
  reset_cias();
  EXPECT_EQ(cia_a.alarm, 0x111111u);
  EXPECT_EQ(cia_b.alarm, 0x222222u);
}

// --- Interrupt control ---

TEST_F(CiaMachine, IcrMaskSetsAndClearsWithoutRaising) {
  // Bit 7 of a mask write chooses between setting and clearing the bits given with it. 0xFF
  // enables all seven sources; 0x05 then disables bits 0 and 2, leaving 0x7A. Timer B, bit 1,
  // stays enabled, so the recheck turns the waiting flag into a request, and reading ICR returns
  // 0x82 once and then 0.
  cia_a.icr = cia_icr_tb;
  write_a(cia_icr, 0x80 | 0x7F);
  EXPECT_EQ(cia_a.icr_mask, 0x7Fu);
  EXPECT_EQ(INTREQ & int_ports, 0) << "a mask write raises nothing by itself";
  write_a(cia_icr, 0x05);
  EXPECT_EQ(cia_a.icr_mask, 0x7Au);
  cia_recheck_interrupts();
  EXPECT_EQ(cia_a.icr, cia_icr_tb | cia_icr_ir);
  EXPECT_NE(INTREQ & int_ports, 0);
  EXPECT_EQ(read_a(cia_icr), 0x82u);
  EXPECT_EQ(read_a(cia_icr), 0u);
}

TEST_F(CiaMachine, RecheckRaisesEachChipOnItsOwnLine) {
  cia_b.icr = cia_icr_flg;
  cia_b.icr_mask = cia_icr_flg;
  // The recheck works IR out afresh from flags and mask: with no source enabled the stale bit is
  // dropped and PORTS stays quiet.
  cia_a.icr = cia_icr_ta | cia_icr_ir;  // IR left over, no enabled source
  cia_recheck_interrupts();
  EXPECT_EQ(cia_a.icr, cia_icr_ta);
  EXPECT_EQ(INTREQ & int_ports, 0);
  EXPECT_NE(INTREQ & int_exter, 0);
}

TEST_F(CiaMachine, IndexPulseRaisesFlagOnCiaB) {
  cia_b_flag_pulse();
  EXPECT_EQ(cia_b.icr, cia_icr_flg);
  EXPECT_EQ(INTREQ & int_exter, 0);
  write_b(cia_icr, 0x80 | cia_icr_flg);
  // A second pulse is needed, since enabling the source does not raise the flag already waiting.
  cia_b_flag_pulse();
  EXPECT_NE(INTREQ & int_exter, 0);
}

// The write only records the flag: IR and PORTS stay clear even though the source is enabled.
// Reading the port gives 0xFF, not the stored 0x5A.
TEST_F(CiaMachine, CiaAPortBWriteSetsFlagWithoutARequest) {
  write_a(cia_icr, 0x80 | cia_icr_flg);
  write_a(cia_prb, 0x5A);
  EXPECT_EQ(cia_a.prb, 0x5Au);
  EXPECT_EQ(cia_a.icr, cia_icr_flg);
  EXPECT_EQ(INTREQ & int_ports, 0);
  EXPECT_EQ(read_a(cia_prb), 0xFFu);
}

// --- Ports and overlay ---

TEST_F(CiaMachine, CiaAPortAShowsMouseAndFireButtonsLowActive) {
  // The mask keeps the two button bits, 6 for the mouse and 7 for fire, and the two lowest bits,
  // which read as 0 although reset leaves 3 in the port. A pressed button clears its bit, so 0xC0
  // means both are up.
  EXPECT_EQ(read_a(cia_pra) & 0xC3, 0xC0u);
  mouse_button[0] = 1;
  EXPECT_EQ(read_a(cia_pra) & 0xC3, 0x80u);
  joy1_fire = 1;
  EXPECT_EQ(read_a(cia_pra) & 0xC3, 0x00u);
  mouse_button[0] = 0;
  joy1_fire = 2;  // only bit 0 is the fire button of port 1
  EXPECT_EQ(read_a(cia_pra) & 0xC3, 0xC0u);
}

TEST_F(CiaMachine, CiaBPortAReadsLowBitsSet) {
  // Reads return the stored value with bits 0 and 1 set: 0x8C from the reset gives 0x8F, and 0x40
  // gives 0x43.
  EXPECT_EQ(read_b(cia_pra), 0x8Fu);
  write_b(cia_pra, 0x40);
  EXPECT_EQ(read_b(cia_pra), 0x43u);
}

namespace {

// The memory map as start-up makes it (with the built-in boot ROM, as no ROM file exists).
class CiaOverlay : public CiaMachine {
 protected:
  // The base set-up comes last because its reset_cias may touch the memory map, which must exist
  // by then. It also leaves builtin_rom_active at 1, so a test that wants the overlay must clear
  // that and reset again.
  void SetUp() override {
    std::snprintf(rom_path, sizeof rom_path, "%s", "/tmp/vornali_cia_test_no_rom");
    romfile_forget();
    chip_ram_size = 0x100000;
    rtarea_alloc();
    setup_memory();
    CiaMachine::SetUp();
  }
  void TearDown() override {
    free_emulated_memory();
    romfile_forget();
  }
};

}  // namespace

// The reset sets port A to 3, so bit 0 already maps the ROM before any write. Entries 0 and 31 are
// both checked, as the whole range has to switch together.
TEST_F(CiaOverlay, OverlayFollowsPortABitZero) {
  builtin_rom_active = 0;
  reset_cias();
  EXPECT_EQ(bank_page_table[0], &kickstart_bank);
  EXPECT_EQ(bank_page_table[31], &kickstart_bank);
  write_a(cia_pra, 0x02);  // OVL off
  EXPECT_EQ(bank_page_table[0], &chip_ram_bank);
  EXPECT_EQ(bank_page_table[31], &chip_ram_bank);
  write_a(cia_pra, 0x03);
  EXPECT_EQ(bank_page_table[0], &kickstart_bank);
  EXPECT_EQ(cia_a.pra, 3u);
}

TEST_F(CiaOverlay, BuiltInBootRomKeepsChipRamAtZero) {
  builtin_rom_active = 0;
  reset_cias();
  // Puts chip RAM at address 0 while the overlay still works, so the later checks can tell a map
  // left alone from one that was switched.
  write_a(cia_pra, 0x00);
  ASSERT_EQ(bank_page_table[0], &chip_ram_bank);
  builtin_rom_active = 1;
  reset_cias();
  EXPECT_EQ(bank_page_table[0], &chip_ram_bank) << "the reset leaves address 0 alone";
  // After the reset bit 0 is already 1; writing 0 first makes the next write a real change from
  // off to on.
  write_a(cia_pra, 0x00);
  write_a(cia_pra, 0x01);
  EXPECT_EQ(bank_page_table[0], &chip_ram_bank) << "OVL on maps chip RAM while the boot ROM runs";
}

// Fields are set to other values first, so the test sees reset_cias restore them. The chips share
// all the values in the loop and differ in port A. The timer slot must end unarmed with its base
// at the current time, so no event from before the reset can still fire.
TEST_F(CiaMachine, ResetState) {
  cia_a.icr_mask = 0x7F;
  cia_b.sdr = 0x99;
  cia_b.ta = 3;
  reset_cias();
  for (const cia_state *cia : {&cia_a, &cia_b}) {
    EXPECT_EQ(cia->cra, 4u);
    EXPECT_EQ(cia->crb, 4u);
    EXPECT_EQ(cia->ta, 0xFFFFu);
    EXPECT_EQ(cia->tb_latch, 0xFFFFu);
    EXPECT_EQ(cia->icr_mask, 0u);
    EXPECT_EQ(cia->sdr, 0u);
  }
  EXPECT_EQ(cia_a.pra, 3u);
  EXPECT_EQ(cia_b.pra, 0x8Cu);
  EXPECT_EQ(eclock_remainder, 0u);
  EXPECT_EQ(event_slots[slot_cia].armed, 0u);
  EXPECT_EQ(event_slots[slot_cia].base_time, machine_time);
}
