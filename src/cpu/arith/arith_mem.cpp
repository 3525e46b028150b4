// OR, AND, SUB, ADD and EOR into memory.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_arith_mem_forms() {}
}  // namespace cpu
