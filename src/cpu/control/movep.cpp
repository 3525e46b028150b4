// MOVEP.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_movep_forms() {}
}  // namespace cpu
