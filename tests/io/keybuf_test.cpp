// The key ring's bounds and the line-paced transfer of keys into CIA-A's serial register.
#include <gtest/gtest.h>

#include <vector>

#include "io/cia_fixture.h"

using namespace cia_test;

namespace {

// What the machine sees of one transfer: the line it happened on and SDR's content.
struct transfer {
  int line;
  u32 sdr;
};

// Runs the line ticks and records every serial-port interrupt, clearing ICR after each as
// the machine's handler would.
std::vector<transfer> run_lines(int lines, int first_line = 1) {
  std::vector<transfer> seen;
  for (int line = first_line; line < first_line + lines; line++) {
    cia_line_tick();
    if (cia_a.icr & cia_icr_sp) {
      seen.push_back({line, cia_a.sdr});
      cia_a.icr = 0;
    }
  }
  return seen;
}

}  // namespace

TEST_F(CiaMachine, RingHoldsAtMost255AndDropsTheRest) {
  for (int i = 0; i < 255; i++) keybuf_put(i * 2);
  EXPECT_EQ(kpb_last, 255);
  keybuf_put(0x7E);  // does not fit
  EXPECT_EQ(kpb_last, 255);
  EXPECT_EQ(kpb_first, 0);
  for (int i = 0; i < 255; i++) ASSERT_EQ(keybuf_take(), static_cast<u32>(i * 2)) << "nothing overwritten";
  EXPECT_EQ(keybuf_has_key(), 0);
}

TEST_F(CiaMachine, RingWrapsAroundItsEnd) {
  for (int round = 0; round < 3; round++) {
    for (int i = 0; i < 200; i++) keybuf_put(i);
    for (int i = 0; i < 200; i++) ASSERT_EQ(keybuf_take(), static_cast<u32>(i));
  }
  EXPECT_EQ(kpb_first, (600 % 256));
  EXPECT_EQ(kpb_first, kpb_last);
}

TEST_F(CiaMachine, CtrlPseudoKeyIsFoldedToAmigaCtrl) {
  const struct {
    int put;
    u32 stored;
  } cases[] = {{0x207, 0xC7}, {0x206, 0xC6}, {0x8A, 0x8A}, {0x205, 0x205}};
  for (const auto &c : cases) {
    keybuf_put(c.put);
    EXPECT_EQ(keybuf_take(), c.stored) << std::hex << c.put;
  }
}

TEST_F(CiaMachine, ClearEmptiesTheRing) {
  keybuf_put(2);
  keybuf_put(4);
  keybuf_clear();
  EXPECT_EQ(kpb_first, 0);
  EXPECT_EQ(kpb_last, 0);
  EXPECT_EQ(keybuf_has_key(), 0);
}

TEST_F(CiaMachine, TakeFromAnEmptyRingEndsTheProgram) {
  EXPECT_DEATH(keybuf_take(), "assertion \"kpb_first != kpb_last\" failed: file \"src/keybuf\", line 41");
}

TEST_F(CiaMachine, PowerUpCodesThenKeysAtTheTimeOutPace) {
  write_a(cia_icr, 0x80 | cia_icr_sp);
  keybuf_put(0x8A);  // Escape down
  keybuf_put(0x8B);  // Escape up
  keybuf_put(0x40);  // key 0x20 down
  const std::vector<transfer> seen = run_lines(600);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].line, 16);
  EXPECT_EQ(seen[0].sdr, 0x04u);
  EXPECT_EQ(seen[1].line, 32);
  EXPECT_EQ(seen[1].sdr, 0x02u);
  EXPECT_EQ(seen[2].line, 48);
  EXPECT_EQ(seen[2].sdr, ~0x8Au);
  EXPECT_EQ(seen[2].sdr & 0xFF, 0x75u) << "Escape down as the serial byte";
  EXPECT_EQ(seen[3].line, 48 + 272);
  EXPECT_EQ(seen[3].sdr, ~0x8Bu);
  EXPECT_EQ(seen[4].line, 48 + 2 * 272);
  EXPECT_EQ(seen[4].sdr, ~0x40u);
  EXPECT_NE(INTREQ & int_ports, 0);
  EXPECT_EQ(keybuf_has_key(), 0);
}

TEST_F(CiaMachine, AcknowledgedKeyFreesTheLineAtTheNextCheck) {
  keybuf_put(0x10);
  keybuf_put(0x12);
  keybuf_put(0x14);
  std::vector<transfer> seen = run_lines(48);
  ASSERT_EQ(seen.size(), 3u);
  ASSERT_EQ(seen[2].sdr, ~0x10u);
  ASSERT_EQ(key_transfer_state, key_state_waiting);
  // The machine takes the code: it leaves 1 in SDR and reads it back.
  write_a(cia_sdr, 1);
  EXPECT_EQ(read_a(cia_sdr), 1u);
  EXPECT_EQ(key_transfer_state, key_state_acknowledged);
  seen = run_lines(32, 49);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].line, 80) << "one check frees the line, the next one sends";
  EXPECT_EQ(seen[0].sdr, ~0x12u);
}

TEST_F(CiaMachine, SerialInterruptMaskedRaisesNoRequest) {
  keybuf_put(0x10);
  run_lines(16);
  EXPECT_EQ(cia_a.sdr, 4u);
  EXPECT_EQ(INTREQ & int_ports, 0);
}

TEST_F(CiaMachine, NoTransferWhileTheRingIsEmptyOrTheKeyboardOff) {
  EXPECT_TRUE(run_lines(100).empty());
  EXPECT_EQ(key_line_count, 0) << "lines count only while a key waits";
  keyboard_enabled = 0;
  keybuf_put(0x10);
  EXPECT_TRUE(run_lines(100).empty());
  write_a(cia_cra, cia_cra_spmode);  // serial port set up: the transfer is enabled again
  EXPECT_EQ(keyboard_enabled, 1);
  EXPECT_EQ(run_lines(16).size(), 1u);
}

TEST_F(CiaMachine, ClearWhileWaitingLeavesTheTransferToItsTimeOut) {
  keybuf_put(0x10);
  keybuf_put(0x12);
  run_lines(48);
  ASSERT_EQ(key_transfer_state, key_state_waiting);
  keybuf_clear();
  run_lines(1000);
  EXPECT_EQ(key_transfer_state, key_state_waiting) << "no key waits, so no check runs";
  keybuf_put(0x14);
  const std::vector<transfer> seen = run_lines(300);
  // The time-out starts counting once a key waits again: 16 checks end it, the 17th sends.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].line, 16 * 17);
  EXPECT_EQ(seen[0].sdr, ~0x14u);
}

TEST_F(CiaMachine, ResetRestartsThePowerUpSequenceButKeepsTheRing) {
  keybuf_put(0x10);
  keybuf_put(0x12);
  run_lines(48);
  reset_cias();
  const std::vector<transfer> seen = run_lines(48);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].sdr, 4u);
  EXPECT_EQ(seen[1].sdr, 2u);
  EXPECT_EQ(seen[2].sdr, ~0x12u);
}
