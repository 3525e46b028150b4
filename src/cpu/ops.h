// What every instruction handler is built from: operand access through the core tables,
// operand sizes, addressing-mode tokens, condition-code rules and the sixteen conditions.
// Everything here is inline and compiles into the handler that uses it: a handler makes no
// call but the bank routines of the core tables and the core's exception entry points.
#pragma once
#include <type_traits>

#include "cpu/core.h"

namespace cpu {

// --- Memory access through the core tables (24-bit addresses) ---

VORNALI_ALWAYS_INLINE u32 read_b(u32 a) {
  a &= 0xFFFFFF;
  const core_bank_entry &e = core_read_byte_table[a >> 16];
  if (e.read) return e.read(a) & 0xFF;
  return *reinterpret_cast<const u8 *>(e.base + (a ^ 1));
}

// A direct word access at an odd address uses the even host halfword below it; bank
// routines still receive the address as given.
VORNALI_ALWAYS_INLINE u32 read_w(u32 a) {
  a &= 0xFFFFFF;
  const core_bank_entry &e = core_read_word_table[a >> 16];
  if (e.read) return e.read(a) & 0xFFFF;
  return *reinterpret_cast<const u16 *>(e.base + (a & ~1u));
}

VORNALI_ALWAYS_INLINE u32 read_l(u32 a) {
  u32 hi = read_w(a);
  return (hi << 16) | read_w(a + 2);
}

VORNALI_ALWAYS_INLINE void write_b(u32 a, u32 v) {
  a &= 0xFFFFFF;
  const core_bank_entry &e = core_write_byte_table[a >> 16];
  if (e.write)
    e.write(a, v);
  else
    *reinterpret_cast<u8 *>(e.base + (a ^ 1)) = static_cast<u8>(v);
}

VORNALI_ALWAYS_INLINE void write_w(u32 a, u32 v) {
  a &= 0xFFFFFF;
  const core_bank_entry &e = core_write_word_table[a >> 16];
  if (e.write)
    e.write(a, v);
  else
    *reinterpret_cast<u16 *>(e.base + (a & ~1u)) = static_cast<u16>(v);
}

// High word first, also for pushes and -(An) destinations.
VORNALI_ALWAYS_INLINE void write_l(u32 a, u32 v) {
  write_w(a, v >> 16);
  write_w(a + 2, v & 0xFFFF);
}

// --- Registers ---

// Makes v opaque to the optimiser, which could otherwise turn the full-width store of a
// merged register value back into a byte or word store.
inline void keep_whole(u32 &v) {
#if defined(__GNUC__)
  __asm__("" : "+r"(v));
#endif
}

inline u32 &dreg(unsigned n) { return live_context.regs[n]; }
inline u32 &areg(unsigned n) { return live_context.regs[8 + n]; }
inline unsigned src_reg() { return current_opcode & 7; }
inline unsigned dst_reg() { return (current_opcode >> 9) & 7; }
inline u32 quick_data() { return (((current_opcode >> 9) - 1) & 7) + 1; }

// A7 and the inactive stack pointer change places: the move between the user and the
// supervisor stack when S changes.
inline void exchange_stack_pointers() {
  u32 &a7 = live_context.regs[reg_a7];
  u32 &other = live_context.regs[reg_inactive_sp];
  const u32 t = a7;
  a7 = other;
  other = t;
}

inline u32 sext8(u32 v) { return static_cast<u32>(static_cast<s32>(static_cast<s8>(v))); }
inline u32 sext16(u32 v) { return static_cast<u32>(static_cast<s32>(static_cast<s16>(v))); }

// The brief extension word of (d8,An,Xn) and (d8,PC,Xn): bits 15-12 pick the index
// register, bit 11 its width; bits 10-8 are ignored (no scaling).
VORNALI_ALWAYS_INLINE u32 brief_index(u32 base) {
  u32 w = fetch_word();
  u32 x = live_context.regs[w >> 12];
  if (!(w & 0x800)) x = sext16(x);
  return base + sext8(w) + x;
}

// A byte or word result stored into a data register: merged with the register's other bits
// and stored whole. A byte or word store followed by the next instruction's 32-bit read of
// the same register would stall the host's store forwarding.
template <u32 Mask>
inline void store_low(u32 &d, u32 v) {
  if constexpr (Mask == 0xFFFFFFFF) {
    d = v;
  } else {
    u32 merged = (d & ~Mask) | (v & Mask);
    keep_whole(merged);
    d = merged;
  }
}

// --- Operand sizes ---

namespace sz {
struct b {
  static constexpr const char *token = "b";
  static constexpr u32 size_field = 0x00;  // the size in opcode bits 7-6, as most families encode it
  static constexpr unsigned bytes = 1;
  static constexpr u32 mask = 0xFF;
  static constexpr u32 sign = 0x80;
  static constexpr unsigned flag_shift = 0;  // negative_word and overflow_word := value >> flag_shift
  static VORNALI_ALWAYS_INLINE u32 read(u32 a) { return read_b(a); }
  static VORNALI_ALWAYS_INLINE void write(u32 a, u32 v) { write_b(a, v); }
  static VORNALI_ALWAYS_INLINE u32 imm() { return fetch_word() & 0xFF; }
};
struct w {
  static constexpr const char *token = "w";
  static constexpr u32 size_field = 0x40;
  static constexpr unsigned bytes = 2;
  static constexpr u32 mask = 0xFFFF;
  static constexpr u32 sign = 0x8000;
  static constexpr unsigned flag_shift = 8;
  static VORNALI_ALWAYS_INLINE u32 read(u32 a) { return read_w(a); }
  static VORNALI_ALWAYS_INLINE void write(u32 a, u32 v) { write_w(a, v); }
  static VORNALI_ALWAYS_INLINE u32 imm() { return fetch_word(); }
};
struct l {
  static constexpr const char *token = "l";
  static constexpr u32 size_field = 0x80;
  static constexpr unsigned bytes = 4;
  static constexpr u32 mask = 0xFFFFFFFF;
  static constexpr u32 sign = 0x80000000;
  static constexpr unsigned flag_shift = 24;
  static VORNALI_ALWAYS_INLINE u32 read(u32 a) { return read_l(a); }
  static VORNALI_ALWAYS_INLINE void write(u32 a, u32 v) { write_l(a, v); }
  static VORNALI_ALWAYS_INLINE u32 imm() {
    u32 hi = fetch_word();
    return (hi << 16) | fetch_word();
  }
};
}  // namespace sz

// --- Addressing-mode tokens ---
//
// Each token knows its encoding (mode field and register range, for the opcode table),
// how to form its address (stepping its register and consuming its extension words), and
// the published effective-address time for each size (ea_time). Register-direct and
// immediate tokens have read/write in place of addr.
//
// Common interface, r being the register number from the opcode word:
//   T::template read<S>(r)        value of the operand (memory tokens: one read at addr)
//   T::template addr<S>(r)        effective address (memory tokens only)
//   T::template write<S>(r, v)    dn/an only
namespace ea {

template <class Self>
struct memory_token {
  static constexpr bool is_memory = true;
  static constexpr bool is_dreg = false;
  static constexpr bool is_areg = false;
  static constexpr bool is_imm = false;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 read(unsigned r) {
    return S::read(Self::template addr<S>(r));
  }
};

template <unsigned ByteWord, unsigned Long>
struct times {
  template <class S>
  static constexpr int ea_time = S::bytes == 4 ? static_cast<int>(Long) : static_cast<int>(ByteWord);
};

struct dn : times<0, 0> {
  static constexpr const char *token = "dn";
  static constexpr unsigned mode = 0, reg_first = 0, reg_last = 7;
  static constexpr bool is_memory = false, is_dreg = true, is_areg = false, is_imm = false;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 read(unsigned r) {
    return dreg(r) & S::mask;
  }
  template <class S>
  static VORNALI_ALWAYS_INLINE void write(unsigned r, u32 v) {
    store_low<S::mask>(dreg(r), v);
  }
};

struct an : times<0, 0> {
  static constexpr const char *token = "an";
  static constexpr unsigned mode = 1, reg_first = 0, reg_last = 7;
  static constexpr bool is_memory = false, is_dreg = false, is_areg = true, is_imm = false;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 read(unsigned r) {
    return areg(r) & S::mask;
  }
  // Address registers are written whole; callers sign-extend word sources first.
  template <class S>
  static VORNALI_ALWAYS_INLINE void write(unsigned r, u32 v) {
    areg(r) = v;
  }
};

struct ind : memory_token<ind>, times<4, 8> {
  static constexpr const char *token = "ind";
  static constexpr unsigned mode = 2, reg_first = 0, reg_last = 7;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 addr(unsigned r) {
    return areg(r);
  }
};

struct postinc : memory_token<postinc>, times<4, 8> {
  static constexpr const char *token = "postinc";
  static constexpr unsigned mode = 3, reg_first = 0, reg_last = 6;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 addr(unsigned r) {
    u32 &a = areg(r);
    u32 x = a;
    a = x + S::bytes;
    return x;
  }
};

// (A7)+ keeps the stack word-aligned: a byte operand steps it by 2.
struct postinc7 : memory_token<postinc7>, times<4, 8> {
  static constexpr const char *token = "postinc7";
  static constexpr unsigned mode = 3, reg_first = 7, reg_last = 7;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 addr(unsigned) {
    u32 &a = areg(7);
    u32 x = a;
    a = x + (S::bytes == 1 ? 2 : S::bytes);
    return x;
  }
};

struct predec : memory_token<predec>, times<6, 10> {
  static constexpr const char *token = "predec";
  static constexpr unsigned mode = 4, reg_first = 0, reg_last = 6;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 addr(unsigned r) {
    u32 &a = areg(r);
    a -= S::bytes;
    return a;
  }
};

struct predec7 : memory_token<predec7>, times<6, 10> {
  static constexpr const char *token = "predec7";
  static constexpr unsigned mode = 4, reg_first = 7, reg_last = 7;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 addr(unsigned) {
    u32 &a = areg(7);
    a -= (S::bytes == 1 ? 2 : S::bytes);
    return a;
  }
};

struct disp : memory_token<disp>, times<8, 12> {
  static constexpr const char *token = "disp";
  static constexpr unsigned mode = 5, reg_first = 0, reg_last = 7;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 addr(unsigned r) {
    u32 base = areg(r);
    return base + sext16(fetch_word());
  }
};

struct index : memory_token<index>, times<10, 14> {
  static constexpr const char *token = "index";
  static constexpr unsigned mode = 6, reg_first = 0, reg_last = 7;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 addr(unsigned r) {
    return brief_index(areg(r));
  }
};

struct absw : memory_token<absw>, times<8, 12> {
  static constexpr const char *token = "absw";
  static constexpr unsigned mode = 7, reg_first = 0, reg_last = 0;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 addr(unsigned) {
    return sext16(fetch_word());
  }
};

struct absl : memory_token<absl>, times<12, 16> {
  static constexpr const char *token = "absl";
  static constexpr unsigned mode = 7, reg_first = 1, reg_last = 1;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 addr(unsigned) {
    u32 hi = fetch_word();
    return (hi << 16) | fetch_word();
  }
};

struct pcdisp : memory_token<pcdisp>, times<8, 12> {
  static constexpr const char *token = "pcdisp";
  static constexpr unsigned mode = 7, reg_first = 2, reg_last = 2;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 addr(unsigned) {
    u32 pc = current_pc();
    return pc + sext16(fetch_word());
  }
};

struct pcindex : memory_token<pcindex>, times<10, 14> {
  static constexpr const char *token = "pcindex";
  static constexpr unsigned mode = 7, reg_first = 3, reg_last = 3;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 addr(unsigned) {
    return brief_index(current_pc());
  }
};

struct imm : times<4, 8> {
  static constexpr const char *token = "imm";
  static constexpr unsigned mode = 7, reg_first = 4, reg_last = 4;
  static constexpr bool is_memory = false, is_dreg = false, is_areg = false, is_imm = true;
  template <class S>
  static VORNALI_ALWAYS_INLINE u32 read(unsigned) {
    return S::imm();
  }
};

}  // namespace ea

// --- Condition codes (stored lazily in the flag words) ---

// MOVE, MOVEQ, the logic operations, CLR and TST.
template <class S>
inline void set_logic_flags(u32 r) {
  carry_word = 0;
  overflow_word = 0;
  nonzero_word = r & S::mask;
  negative_word = r >> S::flag_shift;
}

// r = d + s computed in 32 bits on zero-extended operands.
template <class S>
inline void set_add_flags(u32 s, u32 d, u32 r) {
  if constexpr (S::bytes == 4) {
    carry_word = static_cast<u32>((static_cast<u64>(s) + d) >> 24);  // bit 32 of the sum in bit 8
  } else {
    carry_word = r >> S::flag_shift;
  }
  extend_word = carry_word;
  overflow_word = ((s ^ r) & (d ^ r)) >> S::flag_shift;
  negative_word = r >> S::flag_shift;
  nonzero_word = r & S::mask;
}

// r = d - s computed in 32 bits; CMP leaves X alone.
template <class S, bool SetX = true>
inline void set_sub_flags(u32 s, u32 d, u32 r) {
  if constexpr (S::bytes == 4) {
    carry_word = static_cast<u32>((static_cast<u64>(s) + r) >> 24);  // the borrow: s + r carries
  } else {
    carry_word = r >> S::flag_shift;
  }
  if constexpr (SetX) extend_word = carry_word;
  overflow_word = ((s ^ d) & (d ^ r)) >> S::flag_shift;
  negative_word = r >> S::flag_shift;
  nonzero_word = r & S::mask;
}

template <class S>
inline void set_cmp_flags(u32 s, u32 d, u32 r) {
  set_sub_flags<S, false>(s, d, r);
}

inline u32 extend_bit() { return (extend_word >> 8) & 1; }

// The sixteen conditions of Bcc, DBcc, Scc and TRAPV.
template <unsigned CC>
inline bool condition_true() {
  const bool c = (carry_word >> 8) & 1;
  const bool z = nonzero_word == 0;
  const bool v = (overflow_word >> 7) & 1;
  const bool n = (negative_word >> 7) & 1;
  if constexpr (CC == 0) return true;
  if constexpr (CC == 1) return false;
  if constexpr (CC == 2) return !z && !c;
  if constexpr (CC == 3) return z || c;
  if constexpr (CC == 4) return !c;
  if constexpr (CC == 5) return c;
  if constexpr (CC == 6) return !z;
  if constexpr (CC == 7) return z;
  if constexpr (CC == 8) return !v;
  if constexpr (CC == 9) return v;
  if constexpr (CC == 10) return !n;
  if constexpr (CC == 11) return n;
  if constexpr (CC == 12) return n == v;
  if constexpr (CC == 13) return n != v;
  if constexpr (CC == 14) return !z && n == v;
  if constexpr (CC == 15) return z || n != v;
  return false;
}

// --- Jumps ---

// Rebase to a jump target and raise the address error when it is odd. Returns false when
// the error was raised (the slice then ends).
inline bool jump_to(u32 target) {
  rebase_pc(target);
  if (target & 1) {
    live_context.exec_state |= es_address_error;
    core_address_error(3, 0, target & 0xFFFFFF, 0x0012);
    slice_cycles_left = 0;
    return false;
  }
  return true;
}

// Privileged instructions in user mode: back to the instruction itself, vector 8.
inline bool privilege_violation() {
  if (supervisor_word) return false;
  rebase_pc(current_pc() - 2);
  core_take_exception(8);
  slice_cycles_left -= 4;
  return true;
}

}  // namespace cpu
