// Kickstart image and memory set-up.
#pragma once
#include <cstdio>

#include "core/types.h"

extern u32 rom_checksum;
extern int rom_header_seen;
extern int builtin_rom_active;

void setup_memory();
void rebuild_memory_map();
// file is a handle of the in-memory ROM file (romfile_open).
int read_rom_image(void *file, u8 *destination, u32 size, int unused, int *header_seen);
u32 rom_area_checksum();
