// Disk change files: the 512-byte blocks in which an image held in memory differs from the
// image as loaded, kept compressed beside the program in "./%.8X.ads" (named by a checksum
// of the loaded image) and applied again the next time the same image is loaded.
//
// File layout: u32 little-endian length L, then L bytes of a zlib stream holding a list of
// 516-byte records (u32 little-endian block index, the block's 512 bytes), ascending.
#pragma once
#include "core/types.h"
// The menu's save-disks option, opt_save_disks: with it off no change file is read or written.
#include "host/host_menu.h"

constexpr u32 change_block_bytes = 512;
constexpr u32 change_record_bytes = 516;
constexpr u32 change_max_blocks = 1792;  // blocks of a full image buffer
// Room for the list of a change to every block of the buffer.
constexpr u32 change_list_capacity = change_max_blocks * change_record_bytes;  // 924,672
// Largest compressed length accepted in a change file: what zlib can need for a full list.
constexpr u32 change_compressed_capacity = change_list_capacity + change_list_capacity / 1000 + 64;

// Sum over i of (i + 1) x (byte[i] + 1), wrapping at 32 bits.
u32 image_checksum(const u8 *bytes, u32 n);
// image_checksum over a whole slot buffer that holds size bytes and zeros after them,
// reading only the bytes held.
u32 held_image_checksum(const u8 *bytes, u32 size);
// Appends a record for every block of image that differs from loaded_copy; stops before a
// record that would pass list_capacity and then answers list_capacity + 1. Returns the
// list's length in bytes.
u32 diff_blocks(const u8 *image, u32 n, u8 *list, const u8 *loaded_copy, u32 list_capacity);
// Copies each record's block into an image of image_bytes bytes; a block is cut at the
// image's end (whatever lies beyond the image stays zero).
void apply_blocks(u8 *image, const u8 *list, u32 length, u32 image_bytes);
// A list is valid when its length is a multiple of a record and every block index lies
// within an image of image_bytes bytes.
bool change_list_valid(const u8 *list, u32 length, u32 image_bytes);

// Name of a slot's change file ("./%.8X.ads"); buffer of at least 16 bytes.
void change_file_name(u32 name_checksum, char *out);

// Applies the change file of slot n (at open, with saving on). Returns 1 when applied; a
// file that is there but cannot be applied is renamed to "<name>.bad" and said why.
int apply_change_file(int n);
// The periodic save of slot n: handles a dirty slot at its eighth check.
void diskfile_save_changes(int n);
// Saves slot n's unsaved changes at once, without the delay. Returns 0 when the slot has
// nothing unsaved or its changes were saved, -1 when they could not be written.
int diskfile_save_now(int n);
// Saves both slots' unsaved changes at once (shut-down, the menu's Exit, a new image).
void diskfile_save_all_changes();
// Before slot n takes another image or is freed: its unsaved changes are saved (with saving
// on) and the slot no longer describes an image.
void diskfile_release_slot(int n);
// 1 when changes the machine wrote are not saved although saving is on: held in a slot, or
// lost when an image left its slot. The program's exit status tells it.
int disk_changes_unsaved();
// The program's exit status when it ends with such changes.
constexpr int exit_status_changes_unsaved = 1;

// Every failed save says why on the error stream and counts here, for the notice on the
// screen; the reason is the system's (strerror) or what kept the changes from being written.
extern u32 save_failure_count;
extern char save_failure_reason[64];

// Back to the start state: no failure counted, nothing lost (for tests).
void reset_change_files();
