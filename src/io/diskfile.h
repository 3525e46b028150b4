// Floppy images and the Kickstart file held whole in memory and used through small
// file-like calls, so that the drives and the ROM loader never touch the host file system
// after the first load. Writes to an image reach the host only as change files.
#pragma once
#include <cstddef>

#include "core/types.h"

// Bytes held per image slot (the largest image accepted).
constexpr u32 diskfile_capacity = 0xE0000;  // 917,504
// Bytes held of the Kickstart file.
constexpr u32 romfile_capacity = 0x80000;  // 524,288

struct diskfile_slot {
  u8 *image_buffer;  // the image as loaded and then written; the slot's handle
  u32 position;
  u32 size;  // bytes loaded, at most diskfile_capacity
  u8 in_use;
  u32 dirty;     // 1 after a write, until the change file has been dealt with
  u32 save_delay;  // checks counted since the slot became dirty
  u32 last_saved_checksum;
  u8 *loaded_copy;  // the image as loaded, before its change file
  u32 name_checksum;  // image_checksum of loaded_copy; names the change file
  u8 holds_image;  // 1 while the buffers describe a loaded image (its changes may be saved)
  u8 unsaved;      // 1 after a write, until the image's state has been saved or found unchanged
  u8 change_file_in_effect;  // 1 while the change file on the host is part of the image's state
                             // (applied at load, or written since)
};

extern diskfile_slot diskfile[2];
extern u8 *diff_scratch;  // shared change-list buffer, change_list_capacity bytes

extern u8 *romfile_data;  // null, or romfile_capacity zeroed bytes holding the file
extern u32 romfile_position;
extern u32 romfile_size;

// Disk images. The mode is not used: every image is read whole and may be written in memory.
// A plain file is read as it is; a gzip stream must decompress whole, to its end, or the
// image is refused. Only regular files are opened.
void *diskfile_open(const char *path, const char *mode);
// Why the last diskfile_open gave no handle (the system's reason, or what is wrong with the
// image); empty after a successful open.
const char *diskfile_failure();
int diskfile_close(void *handle);
int diskfile_seek(void *handle, long offset, int whence);
u32 diskfile_tell(void *handle);
// Both return the whole items moved; nothing happens (result 0) when the position is at or
// past the image's size. A read stops at the end of the slot's buffer (the image reads as
// zeros beyond its size) and zero-fills what it could not supply; a write stops at the end
// of the image, which it never extends.
std::size_t diskfile_read(void *buffer, std::size_t item_size, std::size_t count, void *handle);
std::size_t diskfile_write(const void *buffer, std::size_t item_size, std::size_t count, void *handle);
// Saves unsaved changes (with saving on), then frees both image buffers.
void diskfile_free_all();
// Slot index of a handle, or -1.
int diskfile_slot_of(const void *handle);

// The Kickstart file. romfile_load refuses anything but a regular file and a file that
// cannot be read whole; romfile_failure then tells why.
int romfile_load(const char *path);
const char *romfile_failure();
void *romfile_open(const char *path, const char *mode = "rb");
// Copies whole items from the current position, never past the bytes held, and returns
// the number of whole items copied; the position advances by the bytes copied.
std::size_t romfile_read(void *buffer, std::size_t item_size, std::size_t count, void *handle);
int romfile_seek(void *handle, long offset, int whence);
int romfile_close(void *handle);
void romfile_forget();

// Returns the module to its start state, releasing every buffer (for tests).
void diskfile_reset();
