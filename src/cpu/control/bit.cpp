// BTST, BCHG, BCLR and BSET.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_bit_forms() {}
}  // namespace cpu
