// Kickstart image and memory set-up.
#pragma once
#include <cstdio>

#include "core/types.h"

extern u32 rom_checksum;
extern int rom_header_seen;
extern int builtin_rom_active;

void setup_memory();
void rebuild_memory_map();
// file is a handle of the in-memory ROM file (romfile_open). Answers 1 when the file holds a
// whole 512 KB or 256 KB image (mirrored) or an 8 KB bootstrap ROM, 0 otherwise.
int read_rom_image(void *file, u8 *destination, u32 size, int unused, int *header_seen);
// Writes the bootstrap ROM at offsets 0 and 0x20000 of a ROM area over its cleared lower
// half, in the byte order the rest of the area has (host_order: host-order words).
void place_bootstrap(u8 *area, bool host_order);
u32 rom_area_checksum();
