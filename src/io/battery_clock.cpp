/*
 * Serves a memory bank whose byte reads pick a register by address and work its digit out from the
 * time source at that moment, so no time is stored here. Word and long reads go through the byte
 * read at their last byte; of the writes, only byte writes to the three control registers change a
 * register. Each access also marks bank_access_flags, 1 for a read and 2 for a write.
 */
#include "io/battery_clock.h"

#include "core/memory.h"

memory_bank battery_clock_bank = {
    battery_clock_read_long,  battery_clock_read_word,  battery_clock_read_byte,
    battery_clock_write_long, battery_clock_write_word, battery_clock_write_byte,
    fallback_host_address,    no_range_check,           nullptr,
};

int clock_control_d = 9;
int clock_control_e = 0;
int clock_control_f = 4;

std::time_t host_clock_time() { return std::time(nullptr); }

clock_time_source battery_clock_time_source = host_clock_time;

namespace {

// Register n sits at address & 0x3F == 4n + 3.
constexpr u32 control_d_offset = 55;
constexpr u32 control_e_offset = 59;
constexpr u32 control_f_offset = 63;

u32 time_digit(u32 offset) {
  // The three bytes before a register read 0: offset 23 gives register 5, while 20 to 22 give
  // nothing.
  if ((offset & 3) != 3) return 0;
  const u32 reg = offset >> 2;
  if (reg >= 13) {
    const int value = reg == 13 ? clock_control_d : reg == 14 ? clock_control_e : clock_control_f;
    return static_cast<u32>(value) & 0xFF;
  }
  const std::time_t now = battery_clock_time_source ? battery_clock_time_source() : host_clock_time();
  std::tm fields{};
  if (!localtime_r(&now, &fields)) return 0;
  // tm_mon counts from 0: December is 11, so registers 8 and 9 read 2 and 1.
  const int month = fields.tm_mon + 1;
  int value = 0;
  switch (reg) {
    case 0: value = fields.tm_sec % 10; break;
    case 1: value = fields.tm_sec / 10; break;
    case 2: value = fields.tm_min % 10; break;
    case 3: value = fields.tm_min / 10; break;
    case 4: value = fields.tm_hour % 10; break;
    case 5: value = fields.tm_hour / 10; break;
    case 6: value = fields.tm_mday % 10; break;
    case 7: value = fields.tm_mday / 10; break;
    case 8: value = month % 10; break;
    case 9: value = month / 10; break;
    case 10: value = fields.tm_year % 10; break;
    // Years since 1900 divided by ten: 12 for the years 2020 to 2029, as the clock has
    // always answered.
    case 11: value = fields.tm_year / 10; break;
    // Only register 12 gets here, as 13 to 15 returned above: days since Sunday, 0 to 6.
    default: value = fields.tm_wday; break;
  }
  return static_cast<u32>(value) & 0xFF;
}

}  // namespace

u32 battery_clock_read_byte(u32 address) {
  bank_access_flags |= 1;
  return time_digit(address & 0x3F);
}

u32 battery_clock_read_word(u32 address) { return battery_clock_read_byte(address + 1); }

u32 battery_clock_read_long(u32 address) { return battery_clock_read_byte(address + 3); }

void battery_clock_write_byte(u32 address, u32 value) {
  bank_access_flags |= 2;
  // All eight bits are kept and read back, not just a digit's four.
  const int v = static_cast<int>(value & 0xFF);
  switch (address & 0x3F) {
    case control_d_offset: clock_control_d = v; break;
    case control_e_offset: clock_control_e = v; break;
    case control_f_offset: clock_control_f = v; break;
    default: break;
  }
}

void battery_clock_write_word(u32, u32) { bank_access_flags |= 2; }

void battery_clock_write_long(u32, u32) { bank_access_flags |= 2; }

void reset_battery_clock() {
  clock_control_d = 9;
  clock_control_e = 0;
  clock_control_f = 4;
  battery_clock_time_source = host_clock_time;
}
