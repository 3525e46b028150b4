// Disk change files.
//
// A change file comes from the host file system and is treated as untrusted: it is read,
// inflated and checked whole (length bound, whole records, every block inside the image)
// before any byte of it reaches the image. One that cannot be applied is set aside under
// "<name>.bad" rather than left to be replaced by the next save, so what it holds can still
// be recovered. A new change file is written to a file of its own beside the old one, made
// durable and renamed over it, so an interrupted save never leaves the old changes damaged
// and two programs saving in one folder never mix their files.
#include "io/change_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/diskfile.h"
#include "io/host_file.h"

u32 save_failure_count;
char save_failure_reason[64];

namespace {

// Set when an image left its slot with changes that could not be saved.
int changes_lost;

u32 get_le32(const u8 *p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}

void put_le32(u8 *p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}

// Says on the error stream why a save failed, and keeps the reason for the screen.
void report_save_failure(const char *name, const char *reason) {
  std::fprintf(stderr, "changes to disk could not be saved in %s: %s\n", name, reason);
  std::snprintf(save_failure_reason, sizeof save_failure_reason, "%s", reason);
  save_failure_count++;
}

// A change file that cannot be applied goes aside under "<name>.bad", replacing an older
// one there, so that no later save replaces it.
void set_aside(const char *name, const char *what) {
  char bad[24];
  std::snprintf(bad, sizeof bad, "%s.bad", name);
  if (std::rename(name, bad) == 0)
    std::fprintf(stderr, "change file %s %s, not applied; it is kept as %s\n", name, what, bad);
  else
    std::fprintf(stderr, "change file %s %s, not applied; it could not be kept as %s: %s\n", name, what, bad,
                 std::strerror(errno));
}

// Writes data to a new file of a unique name in the current folder, makes it durable and
// renames it over name. Returns 0, or the system's error.
int replace_file(const char *name, const u8 *data, std::size_t length) {
  char temp[32];
  std::snprintf(temp, sizeof temp, "%s.XXXXXX", name);
  const int fd = mkstemp(temp);
  if (fd < 0) return errno;
  // mkstemp makes the file private; a change file gets the usual mode of a new file.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  int error = 0;
  for (std::size_t done = 0; done < length && !error;) {
    const ssize_t n = write(fd, data + done, length - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR)
      error = errno;
  }
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (!error && std::rename(temp, name) != 0) error = errno;
  if (error) {
    unlink(temp);
    return error;
  }
  // The rename itself is made durable with the folder.
  const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return 0;
}

}  // namespace

u32 image_checksum(const u8 *bytes, u32 n) {
  u32 sum = 0;
  for (u32 i = 0; i < n; i++) sum += (i + 1) * (static_cast<u32>(bytes[i]) + 1);
  return sum;
}

u32 held_image_checksum(const u8 *bytes, u32 size) {
  if (size > diskfile_capacity) size = diskfile_capacity;
  // The zero bytes from size to the end of the buffer add (i + 1) each.
  const u64 whole = static_cast<u64>(diskfile_capacity) * (diskfile_capacity + 1) / 2;
  const u64 held = static_cast<u64>(size) * (size + 1) / 2;
  return image_checksum(bytes, size) + static_cast<u32>(whole - held);
}

u32 diff_blocks(const u8 *image, u32 n, u8 *list, const u8 *loaded_copy, u32 list_capacity) {
  if (loaded_copy == nullptr || image == nullptr || list == nullptr || n < change_block_bytes) return 0;
  u32 length = 0;
  for (u32 k = 0; k < n / change_block_bytes; k++) {
    const u8 *block = image + k * change_block_bytes;
    if (std::memcmp(block, loaded_copy + k * change_block_bytes, change_block_bytes) == 0) continue;
    if (list_capacity - length < change_record_bytes) return list_capacity + 1;
    put_le32(list + length, k);
    std::memcpy(list + length + 4, block, change_block_bytes);
    length += change_record_bytes;
  }
  return length;
}

bool change_list_valid(const u8 *list, u32 length, u32 image_bytes) {
  if (length % change_record_bytes != 0 || length > change_list_capacity) return false;
  u32 blocks = (image_bytes + change_block_bytes - 1) / change_block_bytes;
  if (blocks > change_max_blocks) blocks = change_max_blocks;
  for (u32 at = 0; at < length; at += change_record_bytes)
    if (get_le32(list + at) >= blocks) return false;
  return true;
}

void apply_blocks(u8 *image, const u8 *list, u32 length, u32 image_bytes) {
  if (image_bytes > change_max_blocks * change_block_bytes) image_bytes = change_max_blocks * change_block_bytes;
  for (u32 at = 0; at + change_record_bytes <= length; at += change_record_bytes) {
    u32 k = get_le32(list + at);
    if (k >= change_max_blocks || k * change_block_bytes >= image_bytes) continue;
    u32 n = image_bytes - k * change_block_bytes;
    if (n > change_block_bytes) n = change_block_bytes;
    std::memcpy(image + k * change_block_bytes, list + at + 4, n);
  }
}

void change_file_name(u32 name_checksum, char *out) { std::snprintf(out, 16, "./%.8X.ads", name_checksum); }

int apply_change_file(int n) {
  if (n < 0 || n > 1) return 0;
  diskfile_slot &s = diskfile[n];
  if (s.image_buffer == nullptr || diff_scratch == nullptr) return 0;
  char name[16];
  change_file_name(s.name_checksum, name);
  const char *why = nullptr;
  std::FILE *f = fopen_regular_file(name, &why);
  if (f == nullptr) {
    if (errno != ENOENT) {
      char what[96];
      std::snprintf(what, sizeof what, "cannot be read (%s)", why);
      set_aside(name, what);
    }
    return 0;
  }

  const char *damage = nullptr;
  u8 head[4];
  u32 length = 0;
  u8 *packed = nullptr;
  uLongf inflated = change_list_capacity;
  if (std::fread(head, 1, 4, f) != 4) {
    damage = "is truncated";
  } else if (length = get_le32(head), length == 0 || length > change_compressed_capacity) {
    damage = "has a bad length";
  } else if ((packed = static_cast<u8 *>(std::malloc(length))) == nullptr) {
    damage = "cannot be read (out of memory)";
  } else if (std::fread(packed, 1, length, f) != length) {
    damage = "is truncated";
  } else if (uncompress(diff_scratch, &inflated, packed, length) != Z_OK) {
    damage = "does not inflate";
  } else if (!change_list_valid(diff_scratch, static_cast<u32>(inflated), s.size)) {
    damage = "does not fit this disk";
  }
  std::free(packed);
  std::fclose(f);
  if (damage) {
    set_aside(name, damage);
    return 0;
  }
  apply_blocks(s.image_buffer, diff_scratch, static_cast<u32>(inflated), s.size);
  return 1;
}

namespace {

// Whether the change list of length m in diff_scratch is the state the slot last saved:
// no list when no change file is part of the image's state, else the list of that file.
bool saved_state_is(const char *name, const diskfile_slot &s, u32 m) {
  if (!s.change_file_in_effect) return m == 0;
  std::FILE *f = fopen_regular_file(name, nullptr);
  if (f == nullptr) return false;
  bool same = false;
  u8 head[4];
  if (std::fread(head, 1, 4, f) == 4) {
    const u32 length = get_le32(head);
    u8 *packed = length && length <= change_compressed_capacity ? static_cast<u8 *>(std::malloc(length)) : nullptr;
    u8 *saved = static_cast<u8 *>(std::malloc(change_list_capacity));
    uLongf inflated = change_list_capacity;
    if (packed && saved && std::fread(packed, 1, length, f) == length &&
        uncompress(saved, &inflated, packed, length) == Z_OK)
      same = inflated == m && std::memcmp(saved, diff_scratch, m) == 0;
    std::free(packed);
    std::free(saved);
  }
  std::fclose(f);
  return same;
}

// Writes the change file of slot n for the image's current contents, when the machine has
// written to the image since its state was last saved. Returns 0 when the state is saved
// (or nothing needed saving), -1 when it could not be; only a saved state is recorded, so
// a failed save is tried again later.
int write_changes(int n) {
  diskfile_slot &s = diskfile[n];
  if (!s.holds_image || !s.unsaved || s.image_buffer == nullptr || s.loaded_copy == nullptr ||
      diff_scratch == nullptr)
    return 0;
  char name[16];
  change_file_name(s.name_checksum, name);
  // Beyond its size the image and its loaded copy are both zero: only the blocks the image
  // covers can differ.
  u32 covered = (s.size + change_block_bytes - 1) / change_block_bytes * change_block_bytes;
  if (covered > diskfile_capacity) covered = diskfile_capacity;
  const u32 m = diff_blocks(s.image_buffer, covered, diff_scratch, s.loaded_copy, change_list_capacity);
  if (m > change_list_capacity) {
    report_save_failure(name, "too many changes");
    return -1;
  }
  // A checksum that differs from the saved state's tells a change at once; an equal one is
  // confirmed against the saved state, since different contents can share a checksum.
  const u32 c = held_image_checksum(s.image_buffer, s.size);
  if (c == s.last_saved_checksum && saved_state_is(name, s, m)) {
    s.unsaved = 0;
    return 0;
  }
  if (m == 0) {
    // The image is back to its loaded contents: a change file that is part of its state
    // would bring back changes the machine has undone since, so it goes. A file that was
    // never applied is no part of it and stays.
    if (s.change_file_in_effect && std::remove(name) != 0 && errno != ENOENT) {
      report_save_failure(name, std::strerror(errno));
      return -1;
    }
    s.change_file_in_effect = 0;
    s.last_saved_checksum = c;
    s.unsaved = 0;
    return 0;
  }

  uLongf packed_length = compressBound(m);
  u8 *packed = static_cast<u8 *>(std::malloc(packed_length + 4));
  if (packed == nullptr || compress2(packed + 4, &packed_length, diff_scratch, m, 9) != Z_OK) {
    std::free(packed);
    report_save_failure(name, "the changes could not be compressed");
    return -1;
  }
  put_le32(packed, static_cast<u32>(packed_length));
  const int error = replace_file(name, packed, packed_length + 4);
  std::free(packed);
  if (error) {
    report_save_failure(name, std::strerror(error));
    return -1;
  }
  s.change_file_in_effect = 1;
  s.last_saved_checksum = c;
  s.unsaved = 0;
  return 0;
}

}  // namespace

void diskfile_save_changes(int n) {
  if (n < 0 || n > 1) return;
  diskfile_slot &s = diskfile[n];
  if (!s.dirty || !opt_save_disks) return;
  if (s.save_delay < 7) {
    s.save_delay++;
    return;
  }
  write_changes(n);
  s.dirty = 0;
  s.save_delay = 0;
}

int diskfile_save_now(int n) {
  if (n < 0 || n > 1 || !opt_save_disks) return 0;
  diskfile_slot &s = diskfile[n];
  int r = write_changes(n);
  s.dirty = 0;
  s.save_delay = 0;
  return r;
}

void diskfile_save_all_changes() {
  diskfile_save_now(0);
  diskfile_save_now(1);
}

void diskfile_release_slot(int n) {
  if (n < 0 || n > 1) return;
  diskfile_slot &s = diskfile[n];
  if (s.holds_image && opt_save_disks && s.unsaved && diskfile_save_now(n) != 0) changes_lost = 1;
  s.holds_image = 0;
  s.dirty = 0;
  s.save_delay = 0;
  s.unsaved = 0;
  s.change_file_in_effect = 0;
}

int disk_changes_unsaved() {
  if (changes_lost) return 1;
  if (!opt_save_disks) return 0;
  for (const diskfile_slot &s : diskfile)
    if (s.holds_image && s.unsaved) return 1;
  return 0;
}

void reset_change_files() {
  changes_lost = 0;
  save_failure_count = 0;
  save_failure_reason[0] = 0;
}
