// The custom-chip register bank: copper synchronisation before every access, the write
// dispatch by register offset, the value of every readable register, the DMACON write,
// the emulated mouse of JOY0DAT, and the register classes.
#include <algorithm>

#include "chipset/audio.h"
#include "chipset/blitter.h"
#include "chipset/chipset.h"
#include "chipset/display.h"
#include "core/machine.h"
#include "core/memory.h"
#include "cpu/core.h"
#include "host/host_input.h"
#include "io/floppy.h"

memory_bank custom_io_bank = {
    custom_io_read_long,  custom_io_read_word,   custom_io_read_byte, custom_io_write_long, custom_io_write_word,
    custom_io_write_byte, fallback_host_address, no_range_check,      nullptr,
};

u16 DMACON;
u16 ADKCON;
u16 COPCON;
u32 COP1LC;
u32 COP2LC;
u16 custom_bus_value;
u32 register_class_table[256];

s32 joy0_counter_x;
s32 joy0_counter_y;
s32 mouse_last_x;
s32 mouse_last_y;
int mouse_state_initialised;
u16 pot0_counter;
u16 collision_word;
// The joystick words that JOY0DAT, JOY1DAT and POTGOR (and CIA-A's port A) show.
int joy0dat_value;
int joy0_fire;
int joy1dat_value;
int joy1_fire;
int joy0_fire_seen;

int frameskip_request;

namespace {

// SERDATR of a serial port that sends at once and receives nothing: transmit buffer and
// shift register empty (TBE, TSRE), no received word.
constexpr u32 serdatr_idle = 0x3000;

// Copper synchronisation before an access of register offset reg. A copper asleep on slot 1
// is woken only when the access could see one of its coming writes; a polled copper is
// always brought up to the access.
inline void sync_copper(u32 reg) {
  const u32 pos = hpos();
  event_slot &slot = event_slots[slot_copper];
  if (slot.armed) {
    if (pos >= static_cast<u32>(line_length) ||
        (pos >= copper_next_write_hpos && (copper_write_classes & register_class_table[(reg >> 1) & 0xFF]))) {
      slot.armed = 0;
      update_next_due_time();
      cpu_service_flags |= service_copper;
      if (copper_active) copper_run_to(pos);
    }
  } else if (copper_active) {
    copper_run_to(pos);
  }
}

// --- Register writes, one routine per register family ---

using register_writer = void (*)(u32 hpos, u32 reg, u32 value);

void w_none(u32, u32, u32) {}
void w_dskpth(u32, u32, u32 value) { write_dskpth(value); }
void w_dskptl(u32, u32, u32 value) { write_dskptl(value); }
void w_dsklen(u32, u32, u32 value) { write_dsklen(value); }
void w_dskdat(u32, u32, u32 value) { write_dskdat(value); }
void w_dsksync(u32, u32, u32 value) { write_dsksync(value); }

// Only the long-frame bit of VPOSW is taken; the position bits are ignored.
void w_vposw(u32, u32, u32 value) {
  const u16 lf = static_cast<u16>(value & 0x8000);
  if (lf != long_frame) long_frame_written = 1;
  long_frame = lf;
}

void w_copcon(u32, u32, u32 value) { COPCON = static_cast<u16>(value); }

void w_joytest(u32, u32, u32 value) {
  joy0_counter_x = static_cast<s32>(value & 0xFC);
  joy0_counter_y = static_cast<s32>((value >> 8) & 0xFC);
}

void w_blitter(u32, u32 reg, u32 value) { blitter_register_write(reg, value); }

void w_cop1lch(u32, u32, u32 value) { COP1LC = (COP1LC & 0xFFFF) | (value << 16); }
void w_cop1lcl(u32, u32, u32 value) { COP1LC = (COP1LC & 0xFFFF0000u) | (value & 0xFFFE); }
void w_cop2lch(u32, u32, u32 value) { COP2LC = (COP2LC & 0xFFFF) | (value << 16); }
void w_cop2lcl(u32, u32, u32 value) { COP2LC = (COP2LC & 0xFFFF0000u) | (value & 0xFFFE); }
void w_copjmp1(u32 pos, u32, u32) { copper_jump(pos, 1); }
void w_copjmp2(u32 pos, u32, u32) { copper_jump(pos, 2); }

void w_display(u32 pos, u32 reg, u32 value) { display_register_write(pos, reg, value); }
void w_sprite(u32 pos, u32 reg, u32 value) { sprite_register_write(pos, reg, value); }
void w_colour(u32 pos, u32 reg, u32 value) { colour_register_write(pos, reg, value); }
void w_dmacon(u32 pos, u32, u32 value) { write_dmacon(pos, value); }
void w_intena(u32, u32, u32 value) { write_intena(value); }
void w_intreq(u32, u32, u32 value) { write_intreq_then_cia(value); }

void w_adkcon(u32, u32, u32 value) {
  if (sound_output_level) audio_mix_to_now();
  set_or_clear(ADKCON, value);
  audio_apply_adkcon();
}

void w_audio(u32, u32 reg, u32 value) { audio_register_write(reg, value); }

// No serial device is attached: a byte written to SERDAT leaves at once, so the transfer is
// finished as soon as it starts and TBE is requested as at the end of a real one.
void w_serdat(u32, u32, u32) { write_intreq_then_cia(reg_set_clr | int_tbe); }

// Writes of registers without an effect (POTGO, CLXCON, the spare offsets) go to w_none.
constexpr std::array<register_writer, 256> build_write_table() {
  std::array<register_writer, 256> t{};
  for (auto &entry : t) entry = w_none;
  auto put = [&t](u32 first, u32 last, register_writer w) {
    for (u32 r = first; r <= last; r += 2) t[r >> 1] = w;
  };
  put(0x020, 0x020, w_dskpth);
  put(0x022, 0x022, w_dskptl);
  put(0x024, 0x024, w_dsklen);
  put(0x026, 0x026, w_dskdat);
  put(0x02A, 0x02A, w_vposw);
  put(0x02E, 0x02E, w_copcon);
  put(0x030, 0x030, w_serdat);
  put(0x036, 0x036, w_joytest);
  put(0x040, 0x058, w_blitter);
  put(0x060, 0x066, w_blitter);
  put(0x070, 0x074, w_blitter);
  put(0x07E, 0x07E, w_dsksync);
  put(0x080, 0x080, w_cop1lch);
  put(0x082, 0x082, w_cop1lcl);
  put(0x084, 0x084, w_cop2lch);
  put(0x086, 0x086, w_cop2lcl);
  put(0x088, 0x088, w_copjmp1);
  put(0x08A, 0x08A, w_copjmp2);
  put(0x08E, 0x094, w_display);
  put(0x096, 0x096, w_dmacon);
  put(0x09A, 0x09A, w_intena);
  put(0x09C, 0x09C, w_intreq);
  put(0x09E, 0x09E, w_adkcon);
  for (u32 n = 0; n < 4; n++) put(0x0A0 + 16 * n, 0x0AA + 16 * n, w_audio);
  put(0x0E0, 0x104, w_display);
  put(0x106, 0x106, w_none);
  put(0x108, 0x10A, w_display);
  put(0x110, 0x11E, w_display);
  put(0x120, 0x17E, w_sprite);
  put(0x180, 0x1BE, w_colour);
  put(0x1FC, 0x1FC, w_display);
  return t;
}

constexpr std::array<register_writer, 256> write_table = build_write_table();

// --- Register reads ---

// JOY0DAT: the host mouse's movement since the last read, at most 127 counts per axis,
// moves the two 8-bit counters; the second host joystick's direction word is added.
u32 read_joy0dat() {
  s32 dx = static_cast<s32>(static_cast<u32>(mouse_count_x) - static_cast<u32>(mouse_last_x));
  s32 dy = static_cast<s32>(static_cast<u32>(mouse_count_y) - static_cast<u32>(mouse_last_y));
  mouse_last_x = mouse_count_x;
  mouse_last_y = mouse_count_y;
  dx = std::clamp(dx, -127, 127);
  dy = std::clamp(dy, -127, 127);
  joy0_counter_x = (joy0_counter_x + dx) & 0xFF;
  joy0_counter_y = (joy0_counter_y + dy) & 0xFF;
  return ((static_cast<u32>(joy0_counter_y) << 8) + static_cast<u32>(joy0dat_value) +
          static_cast<u32>(joy0_counter_x)) &
         0xFFFF;
}

// POT0DAT: each read while the right or middle button is held moves its counter byte.
u32 read_pot0dat() {
  if (mouse_button[2]) pot0_counter = static_cast<u16>((pot0_counter & 0xFF00) | ((pot0_counter + 1) & 0xFF));
  if (mouse_button[1]) pot0_counter = static_cast<u16>(pot0_counter + 0x100);
  return pot0_counter;
}

// POTGOR: every data bit reads 1 and every output enable 0; a held second or third button
// pulls its data line low.
u32 read_potgor() {
  u32 p = 0x5500;
  if (mouse_button[2] || (joy0_fire & 2)) p &= ~0x0400u;
  if (mouse_button[1] || (joy0_fire & 4)) p &= ~0x0100u;
  if (joy1_fire & 2) p &= ~0x4000u;
  if (joy1_fire & 4) p &= ~0x1000u;
  return p;
}

// A register without a read function gives the last bus word, which is written into it.
u32 read_write_only(u32 address) {
  bank_access_flags |= 2;
  const u32 v = custom_bus_value;
  sync_copper(address & 0x1FE);
  custom_register_write(hpos(), address, v);
  custom_bus_value = 0xFFFF;
  return v;
}

void write_word_now(u32 address, u32 value) {
  sync_copper(address & 0x1FE);
  custom_register_write(hpos(), address, value & 0xFFFF);
}

}  // namespace

void custom_register_write(u32 pos, u32 address, u32 value) {
  value &= 0xFFFF;
  custom_bus_value = static_cast<u16>(value);
  const u32 reg = address & 0x1FE;
  if (reg < 0x020 || reg > 0x1FC) return;
  write_table[reg >> 1](pos, reg, value);
}

u32 custom_io_read_word(u32 address) {
  bank_access_flags |= 1;
  const u32 reg = address & 0x1FE;
  sync_copper(reg);
  const u32 pos = hpos();
  u32 v;
  switch (reg) {
    case 0x002:
      v = DMACON | (blitter_busy() ? 0x4000u : 0u) | (blitter_zero_flag() ? 0x2000u : 0u);
      break;
    case 0x004: v = (static_cast<u32>(line_number) >> 8) | long_frame; break;
    case 0x006: v = ((static_cast<u32>(line_number) << 8) | pos) & 0xFFFF; break;
    case 0x008: v = read_dskdatr(); break;
    case 0x00A: v = read_joy0dat(); break;
    case 0x00C: v = static_cast<u32>(joy1dat_value) & 0xFFFF; break;
    case 0x00E:
      v = collision_word;
      collision_word = 0;
      break;
    case 0x010: v = ADKCON; break;
    case 0x012: v = read_pot0dat(); break;
    case 0x016: v = read_potgor(); break;
    case 0x018: v = serdatr_idle; break;
    case 0x01A: v = read_dskbytr(pos); break;
    case 0x01C: v = INTENA; break;
    case 0x01E: v = INTREQ; break;
    case 0x07C: v = 0xFFFF; break;
    default:
      if (reg >= 0x180 && reg <= 0x1BE) {
        v = 0xFFFF;
        break;
      }
      return read_write_only(address);
  }
  custom_bus_value = static_cast<u16>(v);
  return v;
}

u32 custom_io_read_long(u32 address) {
  const u32 high = custom_io_read_word(address & ~1u);
  return (high << 16) | custom_io_read_word((address + 2) & ~1u);
}

u32 custom_io_read_byte(u32 address) {
  const u32 w = custom_io_read_word(address & ~1u);
  return (address & 1) ? (w & 0xFF) : (w >> 8);
}

void custom_io_write_word(u32 address, u32 value) {
  bank_access_flags |= 2;
  write_word_now(address, value);
}

void custom_io_write_long(u32 address, u32 value) {
  bank_access_flags |= 2;
  write_word_now(address & ~1u, value >> 16);
  write_word_now((address & ~1u) + 2, value & 0xFFFF);
}

// A byte goes into both halves of the word register.
void custom_io_write_byte(u32 address, u32 value) {
  bank_access_flags |= 2;
  write_word_now(address, (value & 0xFF) * 0x0101);
}

void write_dmacon(u32 pos, u32 value) {
  display_catch_up(pos);
  const u16 old = DMACON;
  set_or_clear(DMACON, value);
  DMACON &= 0x1FFF;  // bits 13-15 read back from the blitter, never stored

  if ((old ^ DMACON) & dma_copper) {
    event_slots[slot_copper].armed = 0;
    if (DMACON & dma_copper) {
      copper_active = 1;
      copper_hpos = pos & ~1u;
      copper_pc = COP1LC;
      copper_state = copper_fetch_first;
      copper_skip_next = 0;
      cpu_service_flags |= service_copper;
    }
  }
  if (!(DMACON & dma_copper)) {
    cpu_service_flags &= ~service_copper;
    copper_active = 0;
    copper_state = copper_stopped;
  }

  if ((DMACON & ~old & dma_blitter_priority) && blitter_busy()) {
    core_end_slice();
    cpu_service_flags |= service_blitter_bus;
  }
  if ((DMACON & (dma_blitter_priority | dma_master | dma_blitter)) !=
      (dma_blitter_priority | dma_master | dma_blitter))
    cpu_service_flags &= ~service_blitter_bus;

  if (sound_output_level) {
    audio_mix_to_now();
    audio_apply_dmacon();
    audio_rearm_slot();
  }
  update_next_due_time();
}

void build_register_class_table() {
  u32 *t = register_class_table;
  auto put = [t](u32 first, u32 last, u32 mask) {
    for (u32 r = first; r <= last; r += 2) t[r >> 1] = mask;
  };
  put(0x000, 0x1FE, 0xFF);
  put(0x020, 0x026, class_disk);
  put(0x180, 0x1BE, class_colour);
  put(0x120, 0x17E, class_sprite);
  put(0x0E0, 0x0FE, class_bitplane);
  put(0x102, 0x104, class_bitplane);
  put(0x002, 0x002, class_blitter);
  put(0x040, 0x066, class_blitter);
  put(0x070, 0x076, class_blitter);
  for (u32 r : {0x00Au, 0x00Cu, 0x012u, 0x014u, 0x016u, 0x036u}) put(r, r, class_input);
  for (u32 r : {0x008u, 0x07Eu}) put(r, r, class_disk);
  for (u32 r : {0x004u, 0x006u, 0x02Au, 0x02Cu}) put(r, r, class_beam);
  for (u32 r = 0x0A0; r <= 0x0DE; r += 2)
    if ((r & 0xF) < 0xE) put(r, r, class_audio);
  for (u32 r : {0x088u, 0x08Au, 0x08Eu, 0x090u, 0x092u, 0x094u, 0x096u, 0x100u}) put(r, r, 0x1FF);
  for (u32 r : {0x068u, 0x06Au, 0x06Cu, 0x06Eu, 0x0AEu, 0x0BEu, 0x0CEu, 0x0DEu}) put(r, r, 0);
}

void apply_frameskip_request() { frameskip_setting = frameskip_request; }

void display_leave_hook() {}
