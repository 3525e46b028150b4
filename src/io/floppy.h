// The two floppy drives df0 and df1 and the disk half of the custom chips: drive records,
// image formats, MFM tracks, the mechanics driven through the CIAs, disk DMA, DSKBYTR and
// the disk interrupts, and the insertion and ejection of images.
#pragma once
#include "core/host_path.h"
#include "core/types.h"

constexpr int floppy_track_table_size = 328;
constexpr u32 floppy_track_buffer_bytes = 65536;
constexpr u32 floppy_track_buffer_words = floppy_track_buffer_bytes / 2;
constexpr s32 floppy_dd_track_bits = 101200;  // one revolution of a double-density track
constexpr s32 floppy_dd_bit_time = 1830;      // one bit in 1/256 colour clock
constexpr s32 floppy_last_cylinder = 83;
// Shortest track the drive turns: a track with fewer bits than one gap and sector is
// treated as blank (it could hold no sector and would give a bit time near 0).
constexpr s32 floppy_min_track_bits = 8704;

struct track_entry {
  u16 space;    // bytes the track occupies in the image
  u32 offset;   // byte offset of the track's data in the image
  u32 bits;     // length of a raw track in bits (0 for a sector track)
  u32 sync;     // raw track with sync: the sync word that precedes its data
  u32 kind;     // 0 sector track, 1 raw MFM track, other: raw MFM preceded by sync
};

struct floppy_drive {
  void *image;  // handle of the in-memory image; null when the drive is empty
  s32 image_kind;  // 0 plain ADF, 1 ZEM--ADF, 2 ZEM-1ADF
  track_entry tracks[floppy_track_table_size];
  s32 built_cylinder;
  s32 built_side;  // 2: no track held, the next build reads one
  s32 cylinder;
  s32 motor_off;
  s32 write_protected;
  u16 track_buffer[floppy_track_buffer_words];  // MFM bits, host-order words, bit 15 of word 0 first
  s32 bit_position;
  s32 track_bits;
  s32 bit_time;
  s32 track_count;
  s32 sectors_per_track;
  s32 disk_changed;
  s32 insert_countdown;
  s32 ready;
  s32 spinup_countdown;
  s32 step_delay;
  s32 density;  // 1 double, 2 high density
  s32 id_bit_index;
  u32 id_word;  // 0 double density, 0xAAAAAAAA high density
  char pending_path[host_path_size];
};

extern floppy_drive floppy_drives[2];
// Paths the host asks the drives to hold, and the flags telling the disk check to look.
extern char drive_request_path[2][host_path_size];
extern int disk_path_changed[2];

// Controller state.
extern u8 select_mask;
extern u8 absent_drive_mask;
extern u8 last_prb;
extern s32 disk_side;
extern s32 step_direction;
extern s32 step_level;
extern u16 DSKSYNC;
extern u32 DSKPT;
extern s32 disk_dma_state;  // 0 off, 1 armed, 2 reading, 3 writing
extern s32 dma_words_left;
extern s32 bit_clock;
extern u32 shift_register;
extern s32 bit_counter;
extern s32 word_sync_seen;
extern s32 dskblk_delay;
extern u16 byte_values[102];
extern u8 byte_positions[104];
extern s16 sync_positions[102];
extern u32 read_words[51];
extern u8 disk_event_flags[228];
extern s32 disk_event_position;
extern s32 last_byte_index;
extern s32 last_sync_index;

// Images and tracks.
int floppy_load_image(int drive, const char *path);
void floppy_insert_at_start();
void build_track(int drive);
void write_back_track(int drive);
int decode_written_track(int drive);
void rewrite_track_entry(int drive, u32 bits, u32 type);
// Copies a path into a buffer of `size` bytes, cut and always terminated.
void floppy_copy_path(char *to, const char *from, unsigned size);
// The setting that names the drive's image: disk_path_df0 or disk_path_df1.
char *configured_path(int drive);
// The machine is writing into the drive's track buffer (it no longer holds a blank track).
void floppy_track_buffer_written(int drive);
// Builds the MFM form of one sector (544 words) of track t at out.
void encode_sector(u16 *out, const u8 *data, u32 track, u32 sector, u32 sectors_per_track);

// Big-endian fields of image headers, track tables and sector data.
inline u16 get_be16(const u8 *p) { return static_cast<u16>(p[0] << 8 | p[1]); }
inline u32 get_be32(const u8 *p) {
  return static_cast<u32>(p[0]) << 24 | static_cast<u32>(p[1]) << 16 | static_cast<u32>(p[2]) << 8 | p[3];
}
inline void put_be16(u8 *p, u32 v) {
  p[0] = static_cast<u8>(v >> 8);
  p[1] = static_cast<u8>(v);
}
inline void put_be32(u8 *p, u32 v) {
  put_be16(p, v >> 16);
  put_be16(p + 2, v);
}

// Chip side: line work, the disk event (slot 5) and the custom registers.
void floppy_line_tick();
void disk_event();
void write_dsklen(u32 value);
u16 read_dskbytr(u32 hpos);
u16 read_dskdatr();
void write_dsksync(u32 value);
void write_dskdat(u32 value);
void write_dskpth(u32 value);
void write_dskptl(u32 value);
void floppy_reset();

// CIA side: disk status lines of CIA-A port A (bits 2 to 5) and the CIA-B port B lines.
u8 drive_status_bits();
void drive_control_write(u8 value);

// Services for the boot ROM and the host.
void floppy_read_sector(u32 track, u32 sector, u32 address);
int floppy_drive_empty(int drive);
void floppy_eject(int drive);
void floppy_change_request(int drive, const char *path);
void floppy_periodic_check();
// Saves every drive's unsaved disk changes at once (shut-down, the menu's Exit).
void floppy_save_all_changes();

// Puts drives, controller and requests back to their start state, ejecting both disks
// (for tests and a fresh start).
void floppy_init();
