// NEGX, CLR, NEG, NOT and TST.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_single_operand_forms() {}
}  // namespace cpu
