// Keys through the whole machine: an assembled program takes them from CIA-A's serial port
// in a level 2 interrupt handler while the real run loop drives the line-paced transfer.
#include <gtest/gtest.h>

#include <vector>

#include "chipset/chipset.h"
#include "chipset/seams.h"
#include "keybuf/keybuf.h"
#include "support/machine_harness.h"

namespace {

const int typed_keys[] = {0x20 * 2, 0x20 * 2 + 1, 0x44 * 2};  // A down, A up, Return down
int keys_typed;

// Stands in for the pad's port sampling, which runs at each frame end right after the
// input poll: the keys arrive in the ring at the first frame end, as typed keys would.
void type_keys_once(int, int *direction, int *fire) {
  *direction = 0;
  *fire = 0;
  if (keys_typed) return;
  keys_typed = 1;
  for (int value : typed_keys) keybuf_put(value);
}

}  // namespace

TEST(CiaKeysMachine, ProgramReadsPowerUpCodesThenTheKeys) {
  ASSERT_TRUE(harness::load_machine(harness::asm_program("cia_keys")));
  keys_typed = 0;
  const auto installed_sampler = joystick_port_sampler;
  joystick_port_sampler = type_keys_once;
  const harness::run_result result = harness::run_frames(10);
  joystick_port_sampler = installed_sampler;

  ASSERT_TRUE(result.program_left) << "five codes did not arrive in ten frames";
  EXPECT_EQ(harness::chip_long(0x0FFC), 5u);
  std::vector<u32> codes;
  for (u32 i = 0; i < 5; i++) codes.push_back(harness::chip_byte(0x1000 + i));
  // The keyboard's power-up stream (0xFD, 0xFE), then the raw codes with bit 7 for a release.
  EXPECT_EQ(codes, (std::vector<u32>{0xFD, 0xFE, 0x20, 0xA0, 0x44}));
  // The handshake does not shorten the time-out: after the power-up codes each key holds
  // the line for 272 lines, so the last one comes about 600 lines after the first frame end.
  EXPECT_EQ(result.frames, 2u);
}
