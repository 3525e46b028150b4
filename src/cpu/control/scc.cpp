// Scc.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_scc_forms() {}
}  // namespace cpu
