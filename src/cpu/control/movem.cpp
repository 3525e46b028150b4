// MOVEM.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_movem_forms() {}
}  // namespace cpu
