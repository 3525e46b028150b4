// The built-in boot ROM that stands in for a Kickstart, its trap services and the trap area.
#pragma once
#include "core/types.h"

struct memory_bank;

extern memory_bank trap_area_bank;
extern u8 *rtarea;

void build_boot_rom(u8 *rom_area);
int boot_rom_trap(u32 service);
// The read-sectors service: the request block that A1 points at names what to read.
void boot_rom_read_sectors();
void rtarea_alloc();
void rtarea_clear();
