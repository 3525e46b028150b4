// OR, AND, SUB, ADD and CMP into a data register.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_arith_dn_forms() {}
}  // namespace cpu
