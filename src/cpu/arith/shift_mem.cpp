// Shifts and rotates of memory.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_shift_mem_forms() {}
}  // namespace cpu
