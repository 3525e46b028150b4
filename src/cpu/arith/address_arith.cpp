// ADDA, SUBA, CMPA and EXG.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_address_arith_forms() {}
}  // namespace cpu
