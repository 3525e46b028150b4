// The two-operand rules that OR, AND, EOR, ADD, SUB and CMP share across their forms:
// <ea>,Dn and Dn,<ea> (opcode lines 8, 9, B, C and D), the immediate forms of line 0 and
// CMPM. A family record adds its own opcode bits to the rule it takes.
//
// Each rule combines the source s with the destination d (both zero-extended from the
// size), stores the flag words and returns the result as computed in 32 bits: ADD and SUB
// hand a carry or the borrow's sign bits above the operand on to a bank routine, which
// keeps only the low bits. `writes` tells whether the destination receives the result.
#pragma once
#include <functional>

#include "cpu/ops.h"

namespace cpu::alu {

template <class Combine>
struct logic_rule {
  static constexpr bool writes = true;
  template <class S>
  static u32 apply(u32 s, u32 d) {
    const u32 r = Combine{}(d, s);
    set_logic_flags<S>(r);
    return r;
  }
};
using or_rule = logic_rule<std::bit_or<u32>>;
using and_rule = logic_rule<std::bit_and<u32>>;
using eor_rule = logic_rule<std::bit_xor<u32>>;

struct add_rule {
  static constexpr bool writes = true;
  template <class S>
  static u32 apply(u32 s, u32 d) {
    const u32 r = d + s;
    set_add_flags<S>(s, d, r);
    return r;
  }
};

struct sub_rule {
  static constexpr bool writes = true;
  template <class S>
  static u32 apply(u32 s, u32 d) {
    const u32 r = d - s;
    set_sub_flags<S>(s, d, r);
    return r;
  }
};

// CMP: the difference for the flags alone (X is kept), nothing written.
struct cmp_rule {
  static constexpr bool writes = false;
  template <class S>
  static u32 apply(u32 s, u32 d) {
    const u32 r = d - s;
    set_cmp_flags<S>(s, d, r);
    return r;
  }
};

}  // namespace cpu::alu
