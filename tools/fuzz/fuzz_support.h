// What the drive loaders meet of the rest of the machine, for the fuzzers: a small chip
// RAM behind the machine-side memory map, the chip registers the controller reads, and a
// private working folder for the files the loaders read and write.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "core/types.h"

namespace fuzz {

// Moves into a fresh folder of its own (change files are written to the current folder).
void enter_private_folder();
// Writes the bytes to a file in that folder and answers its path (valid until the next call).
const char *put_file(const char *name, const u8 *data, std::size_t size);
// The bytes as one gzip stream, compressed at the level given.
std::vector<u8> gzip_of(const u8 *data, std::size_t size, int level);
// Puts drives, image slots and chip state back to their start.
void reset_machine();
// Runs the controller for a number of lines, firing the disk events that fall due.
void run_lines(int lines);

extern u16 chip_ram_words[0x10000];  // 128 KB of chip RAM, repeated over the first pages

}  // namespace fuzz
