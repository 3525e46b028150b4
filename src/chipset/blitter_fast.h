// Dedicated routines for the common minterms of area blits without fill, one per minterm
// and direction, each with its logic function written out instead of going through
// blit_minterm. All are stamped out of one template from the member list below, which
// also fills blit_fast_ascending and blit_fast_descending.
//
// A routine reads only the channels its function depends on, whatever BLTCON0's use bits
// say, and writes D at once rather than one word late; it leaves D data alone and writes
// back B hold and C data only when B or C is one of its inputs. Otherwise it leaves chip
// RAM, the zero flag and the channel data as the generic loop does.
#pragma once
#include "chipset/blitter.h"

// X(name, uses A, uses B, uses C, function of the shifted A, the shifted B and the C word);
// the name is the minterm in lower-case hex.
#define BLIT_FAST_MEMBERS(X)                          \
  X(00, false, false, false, 0u)                      \
  X(0a, true, false, true, c & ~a)                    \
  X(2a, true, true, true, c & ~(a & b))               \
  X(30, true, true, false, a & ~b)                    \
  X(3a, true, true, true, (a & ~b) | (~a & c))        \
  X(3c, true, true, false, a ^ b)                     \
  X(4a, true, true, true, (a & b & ~c) | (~a & c))    \
  X(6a, true, true, true, c ^ (a & b))                \
  X(8a, true, true, true, c & (b | ~a))               \
  X(8c, true, true, true, b & (c | ~a))               \
  X(9a, true, true, true, c ^ (a & ~b))               \
  X(a8, true, true, true, c & (a | b))                \
  X(aa, false, false, true, c)                        \
  X(b1, true, true, true, (a & (c | ~b)) | (~a & ~(b | c))) \
  X(ca, true, true, true, c ^ (a & (b ^ c)))          \
  X(cc, false, true, false, b)                        \
  X(d8, true, true, true, (a & (b | ~c)) | (~a & b & c)) \
  X(e2, true, true, true, (a & (b | c)) | (~a & c & ~b)) \
  X(ea, true, true, true, (a & b) | c)                \
  X(f0, true, false, false, a)                        \
  X(fa, true, false, true, a | c)                     \
  X(fc, true, true, false, a | b)

#define BLIT_FAST_DECLARE(name, ua, ub, uc, expr)                                          \
  void blit_fast_##name##_asc(u32 a_pointer, u32 b_pointer, u32 c_pointer, u32 d_pointer, \
                              blit_record &info);                                         \
  void blit_fast_##name##_desc(u32 a_pointer, u32 b_pointer, u32 c_pointer, u32 d_pointer, \
                               blit_record &info);
BLIT_FAST_MEMBERS(BLIT_FAST_DECLARE)
#undef BLIT_FAST_DECLARE

// The minterms that have routines, in the order of the member list.
extern const std::array<u8, 22> blit_fast_minterms;
