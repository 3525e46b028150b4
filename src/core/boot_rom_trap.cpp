// The services behind the built-in boot ROM's trap words: boot the boot block of df0 with
// a small stand-in system library, load a Kickstart from a disk that carries one, read disk
// sectors on request, answer a few memory queries, acknowledge interrupts, or quit.
//
// Everything a service reads from emulated memory (a request block, a boot block) comes
// from the disk or the emulated program, so sector reads are bounded to the disk in df0
// and every byte lands only in memory that exists at its address.
#include "core/boot_rom.h"
#include "core/machine.h"
#include "core/memory.h"
#include "core/rom.h"
#include "cpu/core.h"
#include "io/floppy.h"

// Service 3, also used by the boot: reads the sectors that the request block at A1 names.

namespace {

constexpr u32 rom_idle_loop = 0xF80010;
constexpr u32 quit_routine = 0xF8000C;
constexpr u32 interrupt_return = 0xF8001A;
constexpr u32 library_base = 0x676;
constexpr u32 request_block = 0x800;
constexpr u32 boot_block_copy = 0x4000;
constexpr u32 kickstart_magic = 0x4B49434B;  // "KICK"
constexpr u32 sectors_per_track = 11;
constexpr u32 cmd_read = 2;
constexpr u32 cmd_motor = 9;
constexpr u32 cmd_extended_read = 0x8002;

u32 &reg(unsigned n) { return live_context.regs[n]; }

void set_pc(u32 pc) { core_set_register(reg_pc, pc); }

void quit() {
  request_quit();
  set_pc(rom_idle_loop);
}

// As the interrupt handler of a real system: reading the ICR of each CIA clears its
// request, so the INTREQ bits cleared after it are not raised again at once by a CIA that
// still holds one (the index pulse of a spinning disk would otherwise raise EXTER again at
// every return and starve every lower level).
void acknowledge_interrupts() {
  map_read_byte(0xBFED01);  // CIA-A ICR
  map_read_byte(0xBFDD00);  // CIA-B ICR
  u32 pending = map_read_word(0xDFF01E);
  map_write_word(0xDFF09C, pending & 0x3FFF);
}

// The motor command of the read service: df0's motor is switched through CIA-B port B as
// a program does it, with the other lines kept as they are. A drive latches /MTR when it
// is selected, so df0 is first deselected with /MTR at the wanted level, then selected
// again: the drive mechanics start a stopped motor when /MTR was low before the select and
// stop a running one when it stays high through it.
void switch_df0_motor(bool on) {
  const u32 port = map_read_byte(0xBFD100);
  const u32 deselected = on ? (port | 0x08) & ~0x80u : port | 0x88;
  map_write_byte(0xBFD100, deselected);
  map_write_byte(0xBFD100, deselected & ~0x08u);
}

void set_read_request(u32 destination, u32 disk_offset, u32 length) {
  map_write_word(request_block + 28, cmd_read);
  map_write_long(request_block + 40, destination);
  map_write_long(request_block + 44, disk_offset);
  map_write_long(request_block + 36, length);
  reg(reg_a0 + 1) = request_block;
}

void boot_from_df0() {
  if (floppy_drive_empty(0)) {
    quit();
    return;
  }
  split_sr(0);
  live_context.sr = 0;
  for (u32 a = 8; a <= 0xBC; a += 4) map_write_long(a, interrupt_return);
  reg(reg_a0 + 6) = library_base;
  reg(reg_inactive_sp) = 0x800;
  reg(reg_a7) = 0x80000;
  map_write_long(4, library_base);
  map_write_byte(0x79F, 0);
  for (u32 entry = 0x670; entry >= 0x406; entry -= 6) {
    map_write_word(entry, 0x4EF9);
    map_write_long(entry + 2, quit_routine);
  }
  map_write_long(0x4B0, 0xF80014);  // read sectors
  map_write_long(0x5A0, 0xF80020);  // service 5
  map_write_long(0x5B2, 0xF80026);  // service 6
  map_write_long(0x5AC, 0xF8002C);  // service 7
  map_write_long(0x5A6, 0xF8002A);  // a bare return

  set_read_request(boot_block_copy, 0, 0x800);
  boot_rom_read_sectors();

  if (map_read_long(boot_block_copy) == kickstart_magic) {
    set_read_request(0xF80000, 0x200, 0x40000);
    boot_rom_read_sectors();
    set_read_request(0xFC0000, 0x200, 0x40000);
    boot_rom_read_sectors();
    floppy_eject(0);
    set_pc(0xFC0002);
    request_reset();
    builtin_rom_active = 0;
    // The ROM area now holds the Kickstart from the disk; its checksum is taken again so
    // that the reset that follows keeps it instead of loading the ROM file once more.
    rom_checksum = rom_area_checksum();
    return;
  }

  set_pc(boot_block_copy + 12);
  map_write_long(0x3000, 0xFFFFFFFE);
  map_write_long(0xDFF080, 0x3000);  // COP1LC
  map_write_word(0xDFF088, 0);       // COPJMP1
  map_write_word(0xDFF096, 0xE390);  // DMACON
  map_write_word(0xDFF09A, 0xE02C);  // INTENA
  map_write_word(0xDFF09E, 0);       // ADKCON
  map_write_word(0xDFF092, 0x38);    // DDFSTRT
  map_write_word(0xDFF094, 0xD0);    // DDFSTOP
  map_write_word(0xDFF08E, 0x2C81);  // DIWSTRT
  map_write_word(0xDFF090, 0xF4C1);  // DIWSTOP
  map_write_word(0xDFF02A, 0x8000);  // VPOSW
  map_write_byte(0xBFD100, 0xF7);    // CIA-B port B: df0 selected, motor on
  map_write_byte(0xBFEE01, 0);       // CIA-A control A
  map_write_byte(0xBFEF01, 8);       // CIA-A control B
  map_write_byte(0xBFDE00, 4);       // CIA-B control A
  map_write_byte(0xBFDF00, 0x84);    // CIA-B control B
  map_write_byte(0xBFDD00, 0x9F);    // CIA-B interrupt control
  map_write_byte(0xBFED01, 0x9F);    // CIA-A interrupt control
}

}  // namespace

void boot_rom_read_sectors() {
  u32 block = reg(reg_a0 + 1);
  u32 command = map_read_word(block + 28);
  u32 length = map_read_long(block + 36);
  if (command == cmd_motor) {
    // The length is the wanted motor state: 0 off, anything else on. Nothing is read.
    switch_df0_motor(length != 0);
    return;
  }
  if (command != cmd_read && command != cmd_extended_read) return;
  u32 destination = map_read_long(block + 40);
  u32 disk_offset = map_read_long(block + 44);
  u32 first = disk_offset >> 9;
  u32 track = first / sectors_per_track;
  u32 sector = first % sectors_per_track;
  u32 count = length >> 9;
  // A request never reads past the disk in df0, whatever its length says.
  const u32 tracks = static_cast<u32>(floppy_drives[0].track_count);
  for (u32 i = 0; i < count && track < tracks; i++) {
    floppy_read_sector(track, sector, destination);
    destination += 512;
    if (++sector == sectors_per_track) {
      sector = 0;
      track++;
    }
  }
}

int boot_rom_trap(u32 service) {
  switch (service) {
    case 0:
      boot_from_df0();
      break;
    case 1:
      quit();
      break;
    case 2:
      acknowledge_interrupts();
      break;
    case 3:
      boot_rom_read_sectors();
      break;
    case 5:
      reg(reg_d0) = (reg(reg_d0 + 1) & 4) ? 0 : 0x70000;
      break;
    case 6:
      reg(reg_d0) = (reg(reg_d0 + 1) & 4) ? 0 : 0xF000;
      break;
    case 7:
      reg(reg_d0) = reg(reg_a0 + 1);
      break;
    case 8:
      set_pc(rom_idle_loop);
      break;
    default:
      break;
  }
  return 0;
}
