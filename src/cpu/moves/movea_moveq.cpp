// MOVEA and MOVEQ.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_movea_moveq_forms() {}
}  // namespace cpu
