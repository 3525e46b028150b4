// The floppy controller and the drive mechanics: the drive ID on /RDY, the status lines,
// motor and stepping, DSKLEN armed twice, disk DMA with and without word sync and its
// timing, the fast read of Kickstart code, DSKBYTR, the index pulse, write DMA back into
// the image, and the disk-change sequence.
#include "cia/cia.h"
#include "core/rom.h"
#include "cpu/core.h"
#include "floppy_fixture.h"

namespace floppy_test {
namespace {

// The lines in drive_status_bits are active low: a cleared bit means ready, head on track 0, write
// protected or disk changed.
constexpr u8 rdy = 0x20, tk0 = 0x10, wpro = 0x08, chng = 0x04;
// The ADKCON bit that makes disk DMA wait for a match with DSKSYNC before it stores words.
constexpr u16 wordsync = 0x0400;
constexpr u16 disk_dma = 0x0210;  // DMAEN and DSKEN
constexpr u32 buffer_at = 0x2000;

// CIA-B port B values: bit 7 /MTR, 6-3 /SEL3-/SEL0, 2 /SIDE, 1 DIR, 0 /STEP.
constexpr u8 port(bool motor_on, bool select_df0, bool select_df1, int side = 0, int dir = 0, int step = 1) {
  // The outputs are active low, so a true argument clears its bit. 0x60 keeps /SEL3 and /SEL2
  // high, which leaves drives 2 and 3 unselected. Motor on with df0 selected and the rest at their
  // defaults gives 0x60 + 0x10 + 0x04 + 0x01 = 0x75.
  return static_cast<u8>((motor_on ? 0 : 0x80) | 0x60 | (select_df1 ? 0 : 0x10) | (select_df0 ? 0 : 0x08) |
                         (side ? 0 : 0x04) | (dir << 1) | step);
}

// Runs the controller without a CPU or a run loop: the tests write the registers themselves and
// move time on a line at a time with run_line. SetUp puts back the shared globals that an earlier
// test may have changed.
class FloppyController : public floppy_fixture {
 protected:
  floppy_drive &df0 = floppy_drives[0];

  void SetUp() override {
    floppy_fixture::SetUp();
    map_chip_ram();
    for (event_slot &s : event_slots) s = event_slot{0, 0, 0, nullptr};
    // Every slot was just emptied, so the disk event is the one event with a handler, and run_line
    // calls it directly.
    event_slots[slot_disk].handler = disk_event;
    machine_time = 0;
    // One less than the current time is the furthest point ahead in wrapping 32-bit time, so no
    // event counts as due yet.
    next_due_time = machine_time - 1;
    line_length = 227;
    DMACON = 0;
    ADKCON = 0;
    INTENA = 0;
    // With bit 15 clear, a write to INTREQ clears the bits that are set in the value, here all of
    // them.
    write_intreq(0x7FFF);
    live_context.pc = 0x1000;  // code in chip RAM: no fast read
    builtin_rom_active = 1;    // the CIA reset leaves the memory map alone
    // The reset comes after builtin_rom_active is set, because that flag decides whether it
    // touches the memory map.
    reset_cias();
  }

  // The assertion ends only this helper, not the test that called it, so after a failed load the
  // test goes on with an empty drive.
  void insert(const bytes &image, const char *name = "df0.adf", int drive = 0) {
    write_file(path(name), image);
    ASSERT_EQ(floppy_load_image(drive, path(name).c_str()), 1);
  }

  // One line: the line-end work, then the disk events that fall inside the line.
  void run_line() {
    u32 start = machine_time;
    floppy_line_tick();
    const u32 length = 227 * colour_clock_units;
    // The unsigned difference holds when the clock wraps, and an event due before the line began
    // gives a huge value and is left alone. The handler may arm the slot again, hence a loop and
    // not a single test.
    while (event_slots[slot_disk].armed && event_slots[slot_disk].due_time - start < length) {
      // The clock is moved to the due time first, so that the handler sees the moment inside the
      // line at which it was meant to run.
      machine_time = event_slots[slot_disk].due_time;
      disk_event();
    }
    // The line ends exactly one length after its start, however many events moved the clock in
    // between.
    machine_time = start + length;
  }
  // Runs lines until DSKBLK is raised; answers the lines run, or -1 after `limit`.
  int run_until_dskblk(int limit) {
    // The flag is looked at after each full line and is not cleared here, so a DSKBLK left over
    // from an earlier transfer would give an answer of 1.
    for (int n = 1; n <= limit; n++) {
      run_line();
      if (INTREQ & int_dskblk) return n;
    }
    return -1;
  }

  void motor_on_and_ready() {
    drive_control_write(port(true, true, false));
    // The drive reports ready at the fifth check after the motor starts, and these calls stand in
    // for that wait.
    for (int i = 0; i < 5; i++) floppy_periodic_check();
    ASSERT_EQ(df0.ready, 1);
  }
  // Pulses /STEP low and high again with df0 selected, the motor on and side 0. Direction 0 moves
  // the head inward to higher cylinders, 1 moves it out towards cylinder 0.
  void step(int dir) {
    drive_control_write(port(true, true, false, 0, dir, 0));
    drive_control_write(port(true, true, false, 0, dir, 1));
  }
  // The pointer is set before the second write, since that one starts the transfer. With the
  // program counter in Kickstart code the whole block may already be in memory when this returns.
  void start_dma(u16 length_word) {
    DSKPT = buffer_at;
    write_dsklen(length_word);
    write_dsklen(length_word);
  }
};

TEST_F(FloppyController, HighDensityDriveShowsItsIdOnRdyWhileTheMotorIsOff) {
  // The track of 22,000 bytes is far longer than the 101,200 / 8 = 12,650 bytes of a
  // double-density one.
  insert(zem1_image({{0, 22000, 0, adf_bytes(22000)}}));
  // Deselecting everything first makes the next write a new selection with /MTR high, which is
  // what turns the motor off and begins the ID.
  drive_control_write(0xFF);
  drive_control_write(port(false, true, false));
  ASSERT_EQ(df0.motor_off, 1);
  // Each call hands out the next ID bit, so reading the status has a side effect. The sequence
  // alternates, high on even reads and low on odd ones.
  for (int i = 0; i < 32; i++) EXPECT_EQ((drive_status_bits() & rdy) != 0, i % 2 == 0) << i;
}

TEST_F(FloppyController, DoubleDensityDriveIdKeepsRdyLow) {
  insert(adf_bytes(adf_size));
  drive_control_write(0xFF);
  drive_control_write(port(false, true, false));
  for (int i = 0; i < 32; i++) ASSERT_EQ(drive_status_bits() & rdy, 0) << i;
}

TEST_F(FloppyController, NothingSelectedShowsEveryLineHigh) {
  insert(adf_bytes(adf_size));
  drive_control_write(0xFF);
  // All four lines high: 0x20 + 0x10 + 0x08 + 0x04 = 0x3C.
  EXPECT_EQ(drive_status_bits(), 0x3C);
}

TEST_F(FloppyController, StatusLinesOfAnInsertedDisk) {
  insert(adf_bytes(adf_size));
  // The latch is set by hand so that the first read shows /CHNG low. A step with a disk in the
  // drive then releases it, and the same step takes the head off track 0.
  df0.disk_changed = 1;
  drive_control_write(0xFF);
  drive_control_write(port(false, true, false));
  u8 v = drive_status_bits();
  EXPECT_EQ(v & tk0, 0);
  EXPECT_EQ(v & chng, 0);
  EXPECT_EQ(v & wpro, wpro);
  step(0);
  v = drive_status_bits();
  EXPECT_EQ(v & tk0, tk0);
  EXPECT_EQ(v & chng, chng);
  EXPECT_EQ(df0.cylinder, 1);
}

// No disk is inserted here. A step clears the change latch only when there is a disk to find, so
// software that polls /CHNG keeps seeing an empty drive.
TEST_F(FloppyController, EmptyDriveIsWriteProtectedAndKeepsItsChangeLatchOverSteps) {
  drive_control_write(0xFF);
  drive_control_write(port(false, true, false));
  EXPECT_EQ(drive_status_bits() & (wpro | chng), 0);
  step(0);
  EXPECT_EQ(drive_status_bits() & chng, 0);
}

TEST_F(FloppyController, ZemImageShowsWriteProtect) {
  insert(zem_from_adf(adf_bytes(adf_size)));
  drive_control_write(port(false, true, false));
  EXPECT_EQ(drive_status_bits() & wpro, 0);
}

TEST_F(FloppyController, SelectingWithMotorLowStartsItAndRdyFollowsAtTheFifthCheck) {
  insert(adf_bytes(adf_size));
  drive_control_write(port(true, true, false));
  EXPECT_EQ(df0.motor_off, 0);
  for (int check = 1; check <= 5; check++) {
    // Ready is read before each check, so it must still be high after four of them and go low only
    // after the fifth.
    EXPECT_EQ(drive_status_bits() & rdy, rdy) << check;
    floppy_periodic_check();
  }
  EXPECT_EQ(drive_status_bits() & rdy, 0);
  // Deselecting and selecting again with /MTR high stops it.
  drive_control_write(port(false, false, false));
  drive_control_write(port(false, true, false));
  EXPECT_EQ(df0.motor_off, 1);
  // Ready falls together with the motor, with no periodic check in between.
  EXPECT_EQ(df0.ready, 0);
}

TEST_F(FloppyController, StepsWithinTwoLinesAreIgnoredAndTheHeadStaysOnTheDisk) {
  insert(adf_bytes(adf_size));
  // The head is already at cylinder 0, so a step outward leaves it there.
  step(1);
  EXPECT_EQ(df0.cylinder, 0);
  run_line();
  run_line();
  step(0);
  step(0);  // ignored: the previous step was just now
  EXPECT_EQ(df0.cylinder, 1);
  run_line();
  step(0);
  EXPECT_EQ(df0.cylinder, 1);  // one line is not enough
  run_line();
  // Two lines have now passed since the last accepted step. The ignored attempts in between did
  // not start the wait again, or this one would be refused too.
  step(0);
  EXPECT_EQ(df0.cylinder, 2);
  for (int i = 0; i < 100; i++) {
    run_line();
    run_line();
    step(0);
  }
  // A hundred accepted steps from cylinder 2 would reach 102, but the head stops at 83, the last
  // of 84 positions.
  EXPECT_EQ(df0.cylinder, 83);
}

TEST_F(FloppyController, SideSelectChoosesTheTrack) {
  bytes adf = adf_bytes(adf_size, 2);
  insert(adf);
  drive_control_write(port(true, true, false, 1));
  EXPECT_EQ(disk_side, 1);
  build_track(0);
  EXPECT_EQ(df0.built_side, 1);
  // Sector 0 starts at word 341, and its header follows four words of lead-in and sync. MFM stores
  // the odd bits of a long first and the even bits after them: the masks drop the clock bits and
  // the shift puts the odd ones back.
  u32 header = ((static_cast<u32>(df0.track_buffer[345]) << 16 | df0.track_buffer[346]) & 0x55555555) << 1 |
               ((static_cast<u32>(df0.track_buffer[347]) << 16 | df0.track_buffer[348]) & 0x55555555);
  // Bits 16 to 23 of the header hold the track number, cylinder * 2 + side, which is 1 for the
  // second side of cylinder 0.
  EXPECT_EQ((header >> 16) & 0xFF, 1u);
}

TEST_F(FloppyController, DsklenMustBeWrittenTwice) {
  insert(adf_bytes(adf_size));
  motor_on_and_ready();
  DMACON = disk_dma;
  DSKPT = buffer_at;
  write_dsklen(0x8000 | 100);
  EXPECT_EQ(disk_dma_state, 1);
  // At about two words a line, 100 words would take some 50 lines, so 200 lines without DSKBLK
  // show that a single write only arms the transfer.
  for (int i = 0; i < 200; i++) run_line();
  EXPECT_EQ(INTREQ & int_dskblk, 0);
  EXPECT_EQ(DSKPT, buffer_at);
  write_dsklen(0x8000 | 100);
  EXPECT_EQ(disk_dma_state, 2);
  EXPECT_GT(run_until_dskblk(200), 0);
  EXPECT_EQ(DSKPT, buffer_at + 200);
  write_dsklen(0x8000 | 0x3FFF);
  write_dsklen(0x8000 | 0x3FFF);
  // The largest length that fits in the register is taken as one word less, 0x3FFE.
  EXPECT_EQ(dma_words_left, 0x3FFE);
  // A value with bit 15 clear stops the transfer at once; no second write is needed.
  write_dsklen(0);
  EXPECT_EQ(disk_dma_state, 0);
}

TEST_F(FloppyController, WordSyncStoresTheSecondSyncWordAndThenTheHeader) {
  insert(adf_bytes(adf_size, 4));
  motor_on_and_ready();
  build_track(0);
  DMACON = disk_dma;
  ADKCON = wordsync;
  DSKSYNC = 0x4489;
  start_dma(0x8000 | 8);
  ASSERT_GT(run_until_dskblk(4000), 0);
  // The first sync word starts the transfer and is not stored itself, so the second of the pair is
  // the first word in memory.
  EXPECT_EQ(chip_word(buffer_at), 0x4489);
  // Which sector came first depends on where the head was; the header names it.
  u32 odd = static_cast<u32>(chip_word(buffer_at + 2)) << 16 | chip_word(buffer_at + 4);
  u32 even = static_cast<u32>(chip_word(buffer_at + 6)) << 16 | chip_word(buffer_at + 8);
  u32 header = ((odd & 0x55555555) << 1) | (even & 0x55555555);
  u32 s = (header >> 8) & 0xFF;
  ASSERT_LT(s, 11u);
  // The upper half holds the format byte 0xFF and track number 0.
  EXPECT_EQ(header >> 16, 0xFF00u);
  // Sectors are 544 words apart and + 4 skips the lead-in and both sync words. For sector 2 the
  // comparison starts at word 341 + 1088 + 4 = 1433.
  for (u32 k = 0; k < 7; k++) EXPECT_EQ(chip_word(buffer_at + 2 + 2 * k), df0.track_buffer[341 + 544 * s + 4 + k]) << k;
  EXPECT_NE(INTREQ & int_dsksyn, 0);
}

TEST_F(FloppyController, WithoutWordSyncWordsAreTakenEverySixteenBitsFromTheStart) {
  insert(adf_bytes(adf_size, 5));
  motor_on_and_ready();
  build_track(0);
  DMACON = disk_dma;
  start_dma(0x8000 | 40);
  // The head is placed after the DMA has started and before any line runs, so the first 16 bits to
  // pass are exactly word 1000 of the track.
  df0.bit_position = 1000 * 16;
  bit_clock = 0;
  ASSERT_GT(run_until_dskblk(100), 0);
  for (u32 k = 0; k < 40; k++) ASSERT_EQ(chip_word(buffer_at + 2 * k), df0.track_buffer[1000 + k]) << k;
}

TEST_F(FloppyController, DmaMovesAboutTwoWordsPerLine) {
  insert(adf_bytes(adf_size, 6));
  motor_on_and_ready();
  DMACON = disk_dma;
  start_dma(0x8000 | 1000);
  int lines = run_until_dskblk(2000);
  // 101,200 bits in a revolution of 101,200 x 1830 / 256 colour clocks: 31.75 bits a line.
  EXPECT_GE(lines, 503);
  EXPECT_LE(lines, 506);
  EXPECT_EQ(DSKPT, buffer_at + 2000);
}

TEST_F(FloppyController, DmaWaitsWhileDiskDmaIsOff) {
  insert(adf_bytes(adf_size, 6));
  motor_on_and_ready();
  // The master bit alone is not enough. The armed transfer waits without losing its place and goes
  // on once DSKEN is set, with no new write to DSKLEN.
  DMACON = dma_master;
  start_dma(0x8000 | 10);
  for (int i = 0; i < 50; i++) run_line();
  EXPECT_EQ(DSKPT, buffer_at);
  DMACON = disk_dma;
  EXPECT_GT(run_until_dskblk(50), 0);
}

TEST_F(FloppyController, WordSyncWithoutASyncOnTheTrackNeverEnds) {
  motor_on_and_ready();  // an empty drive turns a blank track
  DMACON = disk_dma;
  ADKCON = wordsync;
  DSKSYNC = 0x4489;
  start_dma(0x8000 | 8);
  // One revolution is about 3,187 lines, so in 4,000 the whole track has passed the head at least
  // once.
  EXPECT_EQ(run_until_dskblk(4000), -1);
}

TEST_F(FloppyController, KickstartCodeGetsTheBlockAtOnceAndDskblkTwoLinesLater) {
  insert(adf_bytes(adf_size, 7));
  motor_on_and_ready();
  DMACON = disk_dma;
  ADKCON = wordsync;
  DSKSYNC = 0x4489;
  // An address in the Kickstart ROM selects the fast read. By the normal path 0x1900 = 6,400 words
  // would take over 3,200 lines; here they are in memory as soon as DSKLEN is written twice.
  live_context.pc = 0xFC1234;
  s32 position = df0.bit_position;
  start_dma(0x8000 | 0x1900);
  EXPECT_EQ(disk_dma_state, 0);
  EXPECT_NE(INTREQ & int_dsksyn, 0);
  EXPECT_EQ(DSKPT, buffer_at + 2 * 0x1900);
  // The fast read does not turn the disk, so the head is where it was.
  EXPECT_EQ(df0.bit_position, position);
  EXPECT_EQ(chip_word(buffer_at), 0x4489);
  run_line();
  // DSKBLK is held back for two lines, so it cannot arrive while the code that started the
  // transfer is still setting up its wait.
  EXPECT_EQ(INTREQ & int_dskblk, 0);
  run_line();
  EXPECT_NE(INTREQ & int_dskblk, 0);
}

TEST_F(FloppyController, DskbytrShowsEachByteOnceAndWordEqualNearASync) {
  insert(adf_bytes(adf_size, 8));
  motor_on_and_ready();
  DSKSYNC = 0x4489;
  ADKCON = wordsync;
  // Put the head just before a sync word, so that the match falls in the next line.
  df0.bit_position = (341 + 2) * 16 - 4;
  bit_clock = 0;
  run_line();
  ASSERT_GE(last_sync_index, 0);
  s32 at = sync_positions[last_sync_index];
  u16 v = read_dskbytr(static_cast<u32>(at));
  EXPECT_NE(v & 0x1000, 0);  // WORDEQUAL
  // The match is visible for a short time only; 20 colour clocks later the bit is gone.
  EXPECT_EQ(read_dskbytr(static_cast<u32>(at) + 20) & 0x1000, 0);
  u32 hpos = byte_positions[2];
  u16 first = read_dskbytr(hpos);
  // Bit 15 marks a new byte and is cleared by the read, so a second read at the same position
  // gives the same data without the flag.
  EXPECT_NE(first & 0x8000, 0);
  EXPECT_EQ(read_dskbytr(hpos) & 0x8000, 0);
  EXPECT_EQ(read_dskbytr(hpos) & 0xFF, first & 0xFF);
  EXPECT_EQ(v & 0x6000, 0);
  DMACON = disk_dma;
  start_dma(0x8000 | 0x10);
  // Bit 14 shows that disk DMA is running and bit 13 that it writes. Bit 13 follows the write bit
  // of DSKLEN, which is why 0xC000 below sets both.
  EXPECT_EQ(read_dskbytr(0) & 0x6000, 0x4000);
  write_dsklen(0);
  write_dsklen(0xC000 | 0x10);
  write_dsklen(0xC000 | 0x10);
  EXPECT_EQ(read_dskbytr(0) & 0x6000, 0x6000);
}

TEST_F(FloppyController, IndexPulseReachesCiaBOncePerRevolution) {
  insert(adf_bytes(adf_size));
  motor_on_and_ready();
  // Ten bits before the end of the track, one line is enough to carry the head over the index.
  df0.bit_position = df0.track_bits - 10;
  bit_clock = 0;
  cia_b.icr = 0;
  run_line();
  EXPECT_NE(cia_b.icr & cia_icr_flg, 0u);
  cia_b.icr = 0;
  // 101,200 bits at 31.75 bits a line: the next pulse comes 3,187 lines later.
  for (int i = 0; i < 3180; i++) run_line();
  EXPECT_EQ(cia_b.icr & cia_icr_flg, 0u);
  for (int i = 0; i < 10; i++) run_line();
  EXPECT_NE(cia_b.icr & cia_icr_flg, 0u);
}

TEST_F(FloppyController, WriteDmaPutsTheSectorsIntoTheImage) {
  bytes adf = adf_bytes(adf_size, 9);
  insert(adf);
  motor_on_and_ready();
  step(0);  // cylinder 1, side 0: track 2
  // The track to write: a short gap and eleven new sectors, in chip RAM.
  bytes fresh = adf_bytes(track_bytes, 0x5C);
  u16 encoded[544];
  u32 a = buffer_at;
  for (int i = 0; i < 8; i++, a += 2) set_chip_word(a, 0xAAAA);
  for (u32 s = 0; s < 11; s++) {
    // The new sectors are encoded for track 2, the one under the head. Their contents differ from
    // the image, so a write that was lost would show.
    encode_sector(encoded, fresh.data() + 512 * s, 2, s, 11);
    for (u16 w : encoded) {
      set_chip_word(a, w);
      a += 2;
    }
  }
  // The length covers the leading gap, the sectors and 8 words after them: 8 + 11 * 544 + 8 =
  // 6,000. The loop below fills 16 words, so the DMA does not run out of gap data.
  u32 words = (a - buffer_at) / 2 + 8;
  for (int i = 0; i < 16; i++, a += 2) set_chip_word(a, 0xAAAA);
  DMACON = disk_dma;
  start_dma(static_cast<u16>(0xC000 | words));
  EXPECT_EQ(disk_dma_state, 3);
  EXPECT_GT(run_until_dskblk(4000), 0);
  EXPECT_EQ(std::memcmp(diskfile[0].image_buffer + 2 * track_bytes, fresh.data(), track_bytes), 0);
  // The neighbouring track, the other side of the same cylinder, must be left as it was.
  EXPECT_EQ(std::memcmp(diskfile[0].image_buffer + 3 * track_bytes, adf.data() + 3 * track_bytes, track_bytes), 0);
  EXPECT_EQ(diskfile[0].dirty, 1u);
}

// The transfer has to finish with DSKBLK even though nothing is stored, or a program waiting for
// the interrupt would hang.
TEST_F(FloppyController, WriteToAZemImageEndsButChangesNothing) {
  bytes image = zem_from_adf(adf_bytes(adf_size));
  insert(image);
  motor_on_and_ready();
  DMACON = disk_dma;
  start_dma(0xC000 | 100);
  EXPECT_GT(run_until_dskblk(100), 0);
  EXPECT_EQ(std::memcmp(diskfile[0].image_buffer, image.data(), image.size()), 0);
}

TEST_F(FloppyController, ShortRawTrackFullOfSyncsStaysWithinTheLineLists) {
  bytes raw(0x2000, 0xAA);
  insert(zem1_image({{1, 0x2000, 8704, raw}}));
  motor_on_and_ready();
  // In a track of alternating ones and zeros this value matches at every second bit, many times a
  // line. The lists of sync and byte positions have a fixed length, so the indexes must stay
  // bounded.
  DSKSYNC = 0xAAAA;
  DMACON = disk_dma;
  start_dma(0x8000 | 0x3FFE);
  for (int i = 0; i < 50; i++) {
    run_line();
    ASSERT_LE(last_sync_index, 100);
    ASSERT_LE(last_byte_index, 101);
  }
  EXPECT_GT(DSKPT, buffer_at);
}

// --- Disk changes ---

TEST_F(FloppyController, ChosenDiskArrivesTenChecksAfterTheOldOneLeft) {
  insert(adf_bytes(adf_size, 1), "a.adf");
  write_file(path("b.adf"), adf_bytes(adf_size, 0x80));
  // The request path is filled in before the flag is raised, since the flag is what makes the next
  // check read it.
  std::snprintf(drive_request_path[0], sizeof drive_request_path[0], "%s", path("b.adf").c_str());
  disk_path_changed[0] = 1;
  drive_control_write(port(false, true, false));
  floppy_periodic_check();
  EXPECT_TRUE(floppy_drive_empty(0));
  EXPECT_STREQ(disk_path_df0, path("b.adf").c_str());
  for (int check = 2; check <= 10; check++) {
    // The first check removed the old disk and these are the second to the tenth. The drive is
    // still empty before each one, and the new disk arrives in the last.
    EXPECT_TRUE(floppy_drive_empty(0)) << check;
    EXPECT_EQ(drive_status_bits() & chng, 0);
    floppy_periodic_check();
  }
  EXPECT_FALSE(floppy_drive_empty(0));
  EXPECT_EQ(diskfile[0].image_buffer[1], adf_bytes(2, 0x80)[1]);
  // The new disk does not clear the latch by itself; /CHNG goes high only after a step.
  EXPECT_EQ(drive_status_bits() & chng, 0);
  step(0);
  EXPECT_EQ(drive_status_bits() & chng, chng);
}

TEST_F(FloppyController, EmptyChoiceKeepsTheCurrentDisk) {
  insert(adf_bytes(adf_size, 1), "a.adf");
  drive_request_path[0][0] = 0;
  disk_path_changed[0] = 1;
  // Twelve checks are more than the ten a disk change takes, so a delayed removal or insertion
  // would show up here.
  for (int i = 0; i < 12; i++) floppy_periodic_check();
  EXPECT_FALSE(floppy_drive_empty(0));
  EXPECT_STREQ(disk_path_df0, path("a.adf").c_str());
  EXPECT_STREQ(drive_request_path[0], path("a.adf").c_str());
}

TEST_F(FloppyController, SameChoiceChangesNothing) {
  insert(adf_bytes(adf_size, 1), "a.adf");
  void *image = df0.image;
  // The flag is raised while the request still names the disk in the drive. The image must not be
  // reloaded and no countdown may start.
  disk_path_changed[0] = 1;
  floppy_periodic_check();
  EXPECT_EQ(df0.image, image);
  EXPECT_EQ(df0.insert_countdown, 0);
}

TEST_F(FloppyController, EjectEmptiesTheDriveAndItsPaths) {
  insert(adf_bytes(adf_size, 1), "a.adf", 1);
  floppy_eject(1);
  EXPECT_TRUE(floppy_drive_empty(1));
  EXPECT_EQ(disk_path_df1[0], 0);
  EXPECT_EQ(drive_request_path[1][0], 0);
  EXPECT_EQ(floppy_drives[1].disk_changed, 1);
  // The disk sat in drive 1 but used slot 0: slots are handed out in order of opening and are not
  // tied to drive numbers.
  EXPECT_EQ(diskfile[0].in_use, 0);
  floppy_eject(2);  // no such drive
  // A drive number out of range counts as empty, and ejecting it is ignored.
  EXPECT_EQ(floppy_drive_empty(5), 1);
}

TEST_F(FloppyController, ResetPutsTheHeadsHomeAndKeepsTheDisks) {
  insert(adf_bytes(adf_size));
  motor_on_and_ready();
  step(0);
  df0.disk_changed = 0;
  floppy_reset();
  EXPECT_EQ(df0.cylinder, 0);
  // The latch was cleared by hand just before, so the 1 comes from the reset: software sees a disk
  // change although the same image stays in.
  EXPECT_EQ(df0.disk_changed, 1);
  EXPECT_FALSE(floppy_drive_empty(0));
  EXPECT_EQ(df0.motor_off, 0);
}

}  // namespace
}  // namespace floppy_test
