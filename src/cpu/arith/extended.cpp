// ADDX, SUBX, ABCD, SBCD and CMPM.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_extended_forms() {}
}  // namespace cpu
