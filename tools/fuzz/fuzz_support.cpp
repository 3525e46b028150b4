/*
 * Stands in for the machine around the floppy and ROM code, so that the fuzzers can drive the real
 * loaders without an emulator. Memory accesses go through bank_page_table to one array of words,
 * and time moves only inside run_lines. A fuzzer enters the private folder once at start-up, which
 * also fills the bank table, then for each input writes its files with put_file. Those that run
 * the controller also call reset_machine before run_lines.
 */
#include "fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "chipset/chipset.h"
#include "core/memory.h"
#include "io/diskfile.h"
#include "io/floppy.h"

// --- The machine around the drives, as far as they use it ---

u32 machine_time;
u32 next_due_time;
event_slot event_slots[event_slot_count];
u16 DMACON;
u16 ADKCON;
u16 INTREQ;
s32 line_length = 227;
char disk_path_df0[host_path_size];
char disk_path_df1[host_path_size];
memory_bank *bank_page_table[65536];
int opt_save_disks = -1;

// Bit 15 chooses between setting and clearing the other bits given: 0x8002 sets bit 1, 0x0002
// clears it, and the remaining bits keep their state.
void write_intreq_then_cia(u32 value) {
  if (value & 0x8000)
    INTREQ = static_cast<u16>(INTREQ | (value & 0x7FFF));
  else
    INTREQ = static_cast<u16>(INTREQ & ~value);
}
void cia_b_flag_pulse() {}
u32 fuzz_pc;
u32 core_get_pc() { return fuzz_pc; }

// What the Kickstart image reader keeps of a bootstrap ROM.
int bootstrap_shadow_on;
u8 *bootstrap_copy;
u8 *alloc_emulated_memory(std::size_t size, const char *) {
  u8 *p = static_cast<u8 *>(std::calloc(size, 1));
  if (!p) std::abort();
  return p;
}
void host_free_guarded(u8 *p) { std::free(p); }

namespace fuzz {

u16 chip_ram_words[0x10000];

namespace {

// Drops the low address bit and wraps at 128 KB, so 0x20002 gives word 1 and no address can index
// past the array.
u32 word_index(u32 a) { return (a >> 1) & 0xFFFF; }
u32 read_word(u32 a) { return chip_ram_words[word_index(a)]; }
u32 read_long(u32 a) { return read_word(a) << 16 | read_word(a + 2); }
u32 read_byte(u32 a) { return (read_word(a) >> ((a & 1) ? 0 : 8)) & 0xFF; }
void write_word(u32 a, u32 v) { chip_ram_words[word_index(a)] = static_cast<u16>(v); }
void write_long(u32 a, u32 v) {
  write_word(a, v >> 16);
  write_word(a + 2, v);
}
void write_byte(u32 a, u32 v) {
  u16 &w = chip_ram_words[word_index(a)];
  w = (a & 1) ? static_cast<u16>((w & 0xFF00) | (v & 0xFF)) : static_cast<u16>((w & 0x00FF) | (v & 0xFF) << 8);
}
u8 *host_address(u32 a) { return reinterpret_cast<u8 *>(chip_ram_words) + ((a & 0x1FFFE)); }
// A block may end exactly at the top of the RAM but not wrap: offset 0x1FFFE passes with size 2
// and fails with size 4.
int range_check(u32 a, u32 size) { return (a & 0x1FFFF) + size <= 0x20000; }

memory_bank fuzz_chip_bank = {read_long, read_word, read_byte, write_long, write_word, write_byte,
                              host_address, range_check, nullptr};

std::string folder;

void remove_private_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

void enter_private_folder() {
  // In memory where there is such a folder: a save syncs its files, which on a disk would
  // take longer than the rest of an input.
  struct stat st;
  const bool shm = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0;
  std::string pattern = std::string(shm ? "/dev/shm" : "/tmp") + "/vornali_fuzz_XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  folder = pattern;
  if (chdir(folder.c_str()) != 0) std::abort();
  std::atexit(remove_private_folder);
  for (memory_bank *&b : bank_page_table) b = &fuzz_chip_bank;
}

const char *put_file(const char *name, const u8 *data, std::size_t size) {
  static std::string path;
  path = folder + "/" + name;
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return path.c_str();
}

std::vector<u8> gzip_of(const u8 *data, std::size_t size, int level) {
  z_stream z{};
  std::vector<u8> out;
  // Window bits of 31 are zlib's 15 for the largest window plus 16 for a gzip header and trailer.
  if (deflateInit2(&z, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
  // Sized by the bound so that the single Z_FINISH call has room for the whole stream.
  out.resize(deflateBound(&z, size) + 32);
  z.next_in = const_cast<u8 *>(data);
  z.avail_in = static_cast<uInt>(size);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

void reset_machine() {
  floppy_init();
  for (event_slot &s : event_slots) s = event_slot{0, 0, 0, nullptr};
  machine_time = 0;
  next_due_time = 0;
  DMACON = 0;
  ADKCON = 0;
  INTREQ = 0;
  fuzz_pc = 0;
}

void run_lines(int lines) {
  for (int i = 0; i < lines; i++) {
    u32 start = machine_time;
    floppy_line_tick();
    // The unsigned difference stays right when the clock wraps. An event due exactly 116,224 units
    // after the start waits for the next line.
    while (event_slots[slot_disk].armed && event_slots[slot_disk].due_time - start < 227u * 512) {
      machine_time = event_slots[slot_disk].due_time;
      disk_event();
    }
    // Counted from the line's start, not from the last event's time, so lines keep equal length.
    machine_time = start + 227 * 512;
  }
}

}  // namespace fuzz
