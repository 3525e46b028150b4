#include "keybuf/keybuf.h"

#include "cia/cia.h"
#include "core/assert.h"

u32 key_ring[key_ring_size];
s32 kpb_first;
s32 kpb_last;

s32 key_transfer_state;
s32 key_timeout;
s32 key_line_count;
s32 powerup_step;
s32 keyboard_enabled;

namespace {

// The keyboard's power-up sequence as it appears in SDR: the codes 0xFD (initiate power-up
// key stream) and 0xFE (terminate it), already inverted and rotated into serial form.
constexpr u32 powerup_initiate_sdr = 4;
constexpr u32 powerup_terminate_sdr = 2;

// A sent key holds the line for this many transfer checks unless the machine acknowledges.
constexpr u32 transfer_timeout_checks = 16;
// The transfer runs on every sixteenth line with a key waiting.
constexpr u32 lines_per_check = 16;

// The pseudo key 0x103 (both Ctrl keys of the host) goes out as Amiga Ctrl, 0x63.
constexpr int ctrl_pseudo_code = 0x103;
constexpr int ctrl_pseudo_fold = 0x2C0;

inline s32 ring_next(s32 index) { return (index + 1) & (key_ring_size - 1); }

}  // namespace

void keybuf_put(int value) {
  const s32 last = kpb_last & (key_ring_size - 1);
  const s32 next = ring_next(last);
  if (next == (kpb_first & (key_ring_size - 1))) return;  // full: the newest event is dropped
  if ((value >> 1) == ctrl_pseudo_code) value ^= ctrl_pseudo_fold;
  key_ring[last] = static_cast<u32>(value);
  kpb_last = next;
}

int keybuf_has_key() { return (kpb_first & (key_ring_size - 1)) != (kpb_last & (key_ring_size - 1)) ? 1 : 0; }

u32 keybuf_take() {
  const s32 first = kpb_first & (key_ring_size - 1);
  if (first == (kpb_last & (key_ring_size - 1))) vornali_assert_failed("kpb_first != kpb_last", "src/keybuf", 41);
  const u32 value = key_ring[first];
  kpb_first = ring_next(first);
  return value;
}

void keybuf_clear() {
  kpb_first = 0;
  kpb_last = 0;
}

void keyboard_transfer_step() {
  if (!keybuf_has_key() || !keyboard_enabled) return;
  // Counted modulo 2^32 so that a run of any length never overflows; the sixteen-line
  // rhythm is unchanged by the wrap.
  key_line_count = static_cast<s32>(static_cast<u32>(key_line_count) + 1);
  if ((static_cast<u32>(key_line_count) % lines_per_check) != 0) return;
  if (key_transfer_state == key_state_acknowledged) {
    key_transfer_state = key_state_ready;
    return;
  }
  if (key_transfer_state == key_state_waiting) {
    key_timeout = static_cast<s32>(static_cast<u32>(key_timeout) + 1);
    if ((static_cast<u32>(key_timeout) % transfer_timeout_checks) == 0) key_transfer_state = key_state_ready;
    return;
  }
  switch (powerup_step) {
    case 0:
      cia_a.sdr = powerup_initiate_sdr;
      powerup_step = 1;
      break;
    case 1:
      cia_a.sdr = powerup_terminate_sdr;
      powerup_step = 2;
      break;
    default:
      // The keyboard sends each code inverted, so SDR holds the complement of the event.
      cia_a.sdr = ~keybuf_take();
      key_transfer_state = key_state_waiting;
      break;
  }
  cia_raise_icr(cia_a, cia_icr_sp);
  key_timeout = 0;
}

void keyboard_transfer_restart() {
  key_transfer_state = key_state_ready;
  powerup_step = 0;
  keyboard_enabled = 1;
}

void keyboard_sdr_read(u32 sdr_value) {
  // A read of SDR while it holds exactly 1 is taken as the machine's acknowledgement of the
  // code it was sent; the next check then frees the line without waiting for the time-out.
  if (sdr_value == 1) key_transfer_state = key_state_acknowledged;
}

void keybuf_reset() {
  keybuf_clear();
  for (u32 &entry : key_ring) entry = 0;
  key_transfer_state = key_state_ready;
  key_timeout = 0;
  key_line_count = 0;
  powerup_step = 0;
  keyboard_enabled = 0;
}
