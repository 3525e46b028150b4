// Shifts and rotates of a data register.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_shift_reg_forms() {}
}  // namespace cpu
