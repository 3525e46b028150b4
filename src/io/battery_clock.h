// The battery-backed clock at 0xDC0000: the host's local time, one decimal digit per
// register, and three control registers kept as written.
#pragma once
#include <ctime>

#include "core/types.h"

struct memory_bank;

extern memory_bank battery_clock_bank;

// Control registers D, E and F (power-on values 9, 0 and 4); no machine reset touches them.
extern int clock_control_d;
extern int clock_control_e;
extern int clock_control_f;

// Where the clock takes the time from: the host's time() unless replaced (tests give a
// fixed moment). The value is turned into local calendar fields with localtime.
using clock_time_source = std::time_t (*)();
extern clock_time_source battery_clock_time_source;
std::time_t host_clock_time();

u32 battery_clock_read_long(u32 address);
u32 battery_clock_read_word(u32 address);
u32 battery_clock_read_byte(u32 address);
void battery_clock_write_long(u32 address, u32 value);
void battery_clock_write_word(u32 address, u32 value);
void battery_clock_write_byte(u32 address, u32 value);

// Power-on state: control registers 9, 0, 4 and the host's time source.
void reset_battery_clock();
