// Pieces shared by the handlers of opcode lines 8, 9, B, C, D and E: the halting byte forms,
// the registration of two-register forms, and the shift and rotate rules that the register
// and memory shifts have in common.
#pragma once
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu::arith {

// ADD.B, SUB.B and CMP.B with an address-register source are not 68000 instructions: the
// processor halts, touching no register, flag or memory, and the slice ends at once.
inline void halt_processor() {
  live_context.exec_state |= es_halted;
  slice_cycles_left = -4;
}

// Registers a form whose two register fields (bits 2-0 for the source, bits 11-9 for the
// destination) range over the registers of the two tokens: the (An)+ and -(An) tokens of
// ADDX, SUBX, ABCD, SBCD and CMPM split off register 7 on either side.
template <class Src, class Dst>
void put_register_pair_form(u32 base, opcode_handler handler, const char *name) {
  for (unsigned x = Dst::reg_first; x <= Dst::reg_last; x++)
    for (unsigned y = Src::reg_first; y <= Src::reg_last; y++) put_opcode(base | (x << 9) | y, handler, name);
}

// Width in bits of an operand size.
template <class S>
constexpr unsigned width = S::bytes * 8;

// Flag word values of a result in its size: N from the most significant bit, Z from the
// whole of it.
template <class S>
inline void set_nz(u32 r) {
  negative_word = r >> (width<S> - 8);
  nonzero_word = r & S::mask;
}

// --- Shifts and rotates ---
//
// Each operation takes the operand (masked to its size) and a count of 0 to 63 and returns
// the result, storing the flag words. The arithmetic is done in 64 bits so that every
// count, up to 63 and past the operand's width, is a plain host shift with a defined
// result; the 64-bit value of a left shift holds the last bit shifted out in bit S.
// A count of 0 leaves the operand, clears V and C (ROXL and ROXR copy X into C) and keeps X.
// Each operation record also holds its opcode fields: `type` (0 AS, 1 LS, 2 ROX, 3 RO: bits
// 4-3 of the register forms, bits 10-9 of the memory form) and `left` (bit 8).

template <class S>
inline u32 shift_count_zero(u32 v) {
  carry_word = 0;
  overflow_word = 0;
  set_nz<S>(v);
  return v;
}

// The flag words after a count of 1 or more: C from the last bit shifted out (0 or 1), X
// with it except for ROL and ROR, V cleared (ASL sets its own afterwards), N and Z from the
// result.
template <class S, bool SetsX>
inline u32 shifted(u32 r, u32 last_out) {
  carry_word = last_out << 8;
  if constexpr (SetsX) extend_word = carry_word;
  overflow_word = 0;
  set_nz<S>(r);
  return r;
}

struct lsl {
  static constexpr u32 type = 1, left = 1;
  template <class S>
  static u32 apply(u32 v, unsigned n) {
    if (n == 0) return shift_count_zero<S>(v);
    const u64 wide = static_cast<u64>(v) << n;
    return shifted<S, true>(static_cast<u32>(wide) & S::mask, static_cast<u32>((wide >> width<S>) & 1));
  }
};

// ASL: the result, C and X of LSL, and V set when the sign changed at some step.
struct asl {
  static constexpr u32 type = 0, left = 1;
  template <class S>
  static u32 apply(u32 v, unsigned n) {
    const u32 r = lsl::apply<S>(v, n);
    if (n == 0) return r;
    constexpr unsigned w = width<S>;
    bool v_flag;
    if (n < w) {
      // The sign changed at some step when the top n + 1 bits are neither all 0 nor all 1.
      const u32 top = static_cast<u32>((static_cast<u64>(S::mask) << (w - n - 1)) & S::mask);
      const u32 t = v & top;
      v_flag = t != 0 && t != top;
    } else {
      v_flag = v != 0;
    }
    overflow_word = v_flag ? 0x80 : 0;
    return r;
  }
};

struct lsr {
  static constexpr u32 type = 1, left = 0;
  template <class S>
  static u32 apply(u32 v, unsigned n) {
    if (n == 0) return shift_count_zero<S>(v);
    const u64 wide = v;
    return shifted<S, true>(static_cast<u32>(wide >> n), static_cast<u32>((wide >> (n - 1)) & 1));
  }
};

struct asr {
  static constexpr u32 type = 0, left = 0;
  template <class S>
  static u32 apply(u32 v, unsigned n) {
    if (n == 0) return shift_count_zero<S>(v);
    // The operand sign-extended to 64 bits; copies of the sign enter from the top, so a
    // count past the width leaves every bit equal to the sign.
    constexpr unsigned w = width<S>;
    const s64 sv = static_cast<s64>(static_cast<u64>(v) << (64 - w)) >> (64 - w);
    return shifted<S, true>(static_cast<u32>(static_cast<u64>(sv >> n)) & S::mask,
                            static_cast<u32>(static_cast<u64>(sv >> (n - 1)) & 1));
  }
};

// ROL and ROR: a rotation right by k is a rotation left by the width less k. C is the bit
// rotated out last, which has come back in at the other end; X is kept.
template <bool Left>
struct rotate {
  static constexpr u32 type = 3, left = Left;
  template <class S>
  static u32 apply(u32 v, unsigned n) {
    if (n == 0) return shift_count_zero<S>(v);
    constexpr unsigned w = width<S>;
    const unsigned k = Left ? n % w : (w - n % w) % w;
    const u64 wide = v;
    const u32 r = static_cast<u32>(((wide << k) | (wide >> (w - k))) & S::mask);
    return shifted<S, false>(r, Left ? r & 1 : r >> (w - 1));
  }
};
using rol = rotate<true>;
using ror = rotate<false>;

// ROXL and ROXR turn the S + 1 bits formed by X above the operand; turning them right by k
// turns them left by S + 1 - k.
template <class S>
inline u32 rotate_x_none(u32 v) {
  carry_word = extend_bit() << 8;
  overflow_word = 0;
  set_nz<S>(v);
  return v;
}

template <bool Left>
struct rotate_x {
  static constexpr u32 type = 2, left = Left;
  template <class S>
  static u32 apply(u32 v, unsigned n) {
    constexpr unsigned w = width<S>;
    const unsigned k = n % (w + 1);
    if (k == 0) return rotate_x_none<S>(v);
    const unsigned by = Left ? k : w + 1 - k;
    const u64 ring = (static_cast<u64>(extend_bit()) << w) | v;
    const u64 turned = ((ring << by) | (ring >> (w + 1 - by))) & ((u64{1} << (w + 1)) - 1);
    return shifted<S, true>(static_cast<u32>(turned) & S::mask, static_cast<u32>(turned >> w));
  }
};
using roxl = rotate_x<true>;
using roxr = rotate_x<false>;

}  // namespace cpu::arith
