// Floppy images and the Kickstart file held in memory.
//
// Every transfer is bounded by the buffer behind the handle: a position, an item size or a
// count coming from a file can never move bytes outside the slot's buffer or the
// caller's request.
#include "io/diskfile.h"

#include <zlib.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/change_file.h"
#include "io/host_file.h"

diskfile_slot diskfile[2];
u8 *diff_scratch;

u8 *romfile_data;
u32 romfile_position;
u32 romfile_size;

int diskfile_slot_of(const void *handle) {
  if (handle == nullptr) return -1;
  if (handle == diskfile[0].image_buffer) return 0;
  if (handle == diskfile[1].image_buffer) return 1;
  return -1;
}

namespace {

// Bytes of an item_size x count transfer that fit into `room`, in whole items.
std::size_t whole_items(std::size_t item_size, std::size_t count, std::size_t room) {
  if (item_size == 0 || count == 0) return 0;
  std::size_t items = room / item_size;
  return items < count ? items : count;
}

char open_failure[96];
char rom_failure[96];

void set_failure(char (&to)[96], const char *why) { std::snprintf(to, sizeof to, "%s", why ? why : ""); }

// Decompressed bytes past the buffer that are still read, only to reach the stream's end
// and its check; a longer stream is cut to the buffer like a long plain file, unchecked.
constexpr u32 gzip_tail_checked = 16 * diskfile_capacity;

// Reads the rest of a stream whose first diskfile_capacity bytes are held, so that its end
// is reached and checked. false when the stream is damaged.
bool gzip_tail_intact(gzFile gz) {
  static u8 tail[65536];
  for (u32 read = 0; read < gzip_tail_checked;) {
    int got = gzread(gz, tail, sizeof tail);
    if (got < 0) return false;
    if (got == 0) return true;
    read += static_cast<u32>(got);
  }
  return true;
}

// Reads up to diskfile_capacity bytes of an image through zlib, which passes a file that is
// not a gzip stream through unchanged. A gzip stream must decompress to its end (length and
// check included): a damaged or cut stream gives nothing rather than the part before the
// damage. Returns the count, 0 with why set when nothing can be used.
u32 load_image_file(const char *path, u8 *buffer, const char **why) {
  const int fd = open_regular_file(path, why);
  if (fd < 0) return 0;
  gzFile gz = gzdopen(fd, "rb");
  if (gz == nullptr) {
    close(fd);
    *why = "it cannot be read";
    return 0;
  }
  u32 got = 0;
  bool failed = false;
  int read_errno = 0;
  while (got < diskfile_capacity) {
    int n = gzread(gz, buffer + got, diskfile_capacity - got);
    if (n <= 0) {
      failed = n < 0;
      read_errno = errno;
      break;
    }
    got += static_cast<u32>(n);
  }
  const bool compressed = !gzdirect(gz);
  int error = Z_OK;
  gzerror(gz, &error);
  if (compressed && !failed && error == Z_OK && got == diskfile_capacity) {
    failed = !gzip_tail_intact(gz);
    gzerror(gz, &error);
  }
  // A cut stream reads as far as it goes and leaves an error behind, which closing reports.
  const int closed = gzclose(gz);
  if (!compressed) {
    if (failed) {
      *why = std::strerror(read_errno);
      return 0;
    }
  } else if (error == Z_ERRNO) {
    *why = std::strerror(read_errno);
    return 0;
  } else if (failed || error != Z_OK || closed != Z_OK) {
    *why = "the compressed image is damaged";
    return 0;
  }
  if (got == 0) *why = "the image is empty";
  return got;
}

}  // namespace

const char *diskfile_failure() { return open_failure; }

const char *romfile_failure() { return rom_failure; }

void *diskfile_open(const char *path, const char *mode) {
  (void)mode;
  open_failure[0] = 0;
  for (diskfile_slot &s : diskfile) {
    if (s.image_buffer == nullptr) {
      s.image_buffer = static_cast<u8 *>(std::calloc(diskfile_capacity, 1));
      s.in_use = 0;
    }
  }
  if (diff_scratch == nullptr) diff_scratch = static_cast<u8 *>(std::malloc(change_list_capacity));
  if (path == nullptr) return nullptr;

  int n;
  if (!diskfile[0].in_use)
    n = 0;
  else if (!diskfile[1].in_use)
    n = 1;
  else {
    set_failure(open_failure, "both image slots are in use");
    return nullptr;
  }
  diskfile_slot &s = diskfile[n];
  if (s.loaded_copy == nullptr) s.loaded_copy = static_cast<u8 *>(std::malloc(diskfile_capacity));
  if (s.image_buffer == nullptr || diff_scratch == nullptr || s.loaded_copy == nullptr) {
    set_failure(open_failure, std::strerror(ENOMEM));
    return nullptr;
  }

  // Changes to the image that the slot held last are saved before it is replaced.
  diskfile_release_slot(n);

  const char *why = nullptr;
  u32 size = load_image_file(path, s.image_buffer, &why);
  if (size == 0) {
    set_failure(open_failure, why);
    // The slot stays free; what the failed read left in the buffer is cleared so that it
    // never shows through a later, shorter image.
    std::memset(s.image_buffer, 0, diskfile_capacity);
    return nullptr;
  }
  std::memset(s.image_buffer + size, 0, diskfile_capacity - size);

  s.size = size;
  s.in_use = 1;
  s.position = 0;
  s.dirty = 0;
  s.save_delay = 0;
  s.unsaved = 0;
  std::memcpy(s.loaded_copy, s.image_buffer, diskfile_capacity);
  s.name_checksum = held_image_checksum(s.loaded_copy, size);
  s.holds_image = 1;
  s.change_file_in_effect = opt_save_disks ? static_cast<u8>(apply_change_file(n)) : 0;
  // The state as loaded is the saved state whatever the setting, so that turning saving on
  // later saves only what the machine writes from then on.
  s.last_saved_checksum = s.change_file_in_effect ? held_image_checksum(s.image_buffer, size) : s.name_checksum;
  return s.image_buffer;
}

int diskfile_close(void *handle) {
  int n = diskfile_slot_of(handle);
  if (n >= 0) diskfile[n].in_use = 0;
  return 0;
}

// Position arithmetic shared by the image slots and the ROM file: whence 0 sets, 1 adds,
// anything else moves to the end; a result beyond the end (taken unsigned) is clamped.
static int seek_position(u32 &position, u32 size, long offset, int whence) {
  u32 p;
  if (whence == 0)
    p = static_cast<u32>(offset);
  else if (whence == 1)
    p = position + static_cast<u32>(offset);
  else
    p = size;
  if (p > size) {
    position = size;
    return -1;
  }
  position = p;
  return 0;
}

int diskfile_seek(void *handle, long offset, int whence) {
  int n = diskfile_slot_of(handle);
  if (n < 0) return -1;
  return seek_position(diskfile[n].position, diskfile[n].size, offset, whence);
}

u32 diskfile_tell(void *handle) {
  int n = diskfile_slot_of(handle);
  return n < 0 ? 0 : diskfile[n].position;
}

std::size_t diskfile_read(void *buffer, std::size_t item_size, std::size_t count, void *handle) {
  int n = diskfile_slot_of(handle);
  if (n < 0 || buffer == nullptr) return 0;
  diskfile_slot &s = diskfile[n];
  if (s.position >= s.size) return 0;
  std::size_t items = whole_items(item_size, count, diskfile_capacity - s.position);
  std::size_t bytes = items * item_size;
  std::memcpy(buffer, s.image_buffer + s.position, bytes);
  // Whatever of the request lies past the buffer reads as zeros.
  if (items < count) std::memset(static_cast<u8 *>(buffer) + bytes, 0, (count - items) * item_size);
  s.position += static_cast<u32>(bytes);
  return items;
}

std::size_t diskfile_write(const void *buffer, std::size_t item_size, std::size_t count, void *handle) {
  int n = diskfile_slot_of(handle);
  if (n < 0 || buffer == nullptr) return 0;
  diskfile_slot &s = diskfile[n];
  if (s.position >= s.size) return 0;
  std::size_t items = whole_items(item_size, count, s.size - s.position);
  std::size_t bytes = items * item_size;
  std::memcpy(s.image_buffer + s.position, buffer, bytes);
  s.position += static_cast<u32>(bytes);
  if (bytes) {
    s.dirty = 1;
    s.unsaved = 1;
  }
  return items;
}

void diskfile_free_all() {
  diskfile_release_slot(0);
  diskfile_release_slot(1);
  for (diskfile_slot &s : diskfile) {
    std::free(s.image_buffer);
    s.image_buffer = nullptr;
    s.in_use = 0;
  }
}

int romfile_load(const char *path) {
  const char *why = nullptr;
  std::FILE *f = fopen_regular_file(path, &why);
  if (f == nullptr) {
    set_failure(rom_failure, why);
    return -1;
  }
  long length = 0;
  if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  if (length < 0) length = 0;
  std::size_t want = static_cast<std::size_t>(length);
  if (want > romfile_capacity) want = romfile_capacity;
  u8 *data = static_cast<u8 *>(std::calloc(romfile_capacity, 1));
  std::size_t got = data != nullptr && want ? std::fread(data, 1, want, f) : 0;
  const bool failed = data == nullptr || std::ferror(f);
  const int error = data == nullptr ? ENOMEM : errno;
  std::fclose(f);
  if (failed) {
    std::free(data);
    set_failure(rom_failure, std::strerror(error));
    return -1;
  }
  rom_failure[0] = 0;
  std::free(romfile_data);
  romfile_data = data;
  // The size is what was actually read, so a file that shrank while being read cannot
  // claim bytes that were never filled.
  romfile_size = static_cast<u32>(got);
  romfile_position = 0;
  return 0;
}

void *romfile_open(const char *path, const char *mode) {
  (void)mode;
  if (romfile_data == nullptr) romfile_load(path);
  return romfile_data;
}

std::size_t romfile_read(void *buffer, std::size_t item_size, std::size_t count, void *handle) {
  if (handle == nullptr || romfile_data == nullptr || buffer == nullptr) return 0;
  if (romfile_position >= romfile_size) return 0;
  std::size_t items = whole_items(item_size, count, romfile_size - romfile_position);
  std::size_t bytes = items * item_size;
  std::memcpy(buffer, romfile_data + romfile_position, bytes);
  romfile_position += static_cast<u32>(bytes);
  return items;
}

int romfile_seek(void *handle, long offset, int whence) {
  if (handle == nullptr || romfile_data == nullptr) return 0;
  return seek_position(romfile_position, romfile_size, offset, whence);
}

int romfile_close(void *handle) { return handle != nullptr && handle == romfile_data ? 0 : 1; }

// The forgotten contents are released: nobody keeps a pointer into them.
void romfile_forget() {
  std::free(romfile_data);
  romfile_data = nullptr;
  romfile_position = 0;
  romfile_size = 0;
}

void diskfile_reset() {
  for (diskfile_slot &s : diskfile) {
    std::free(s.image_buffer);
    std::free(s.loaded_copy);
    s = diskfile_slot{};
  }
  std::free(diff_scratch);
  diff_scratch = nullptr;
  romfile_forget();
  reset_change_files();
}
