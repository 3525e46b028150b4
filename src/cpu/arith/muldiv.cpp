// MULU, MULS, DIVU and DIVS.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_muldiv_forms() {}
}  // namespace cpu
