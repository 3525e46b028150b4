// ADDQ and SUBQ.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_quick_forms() {}
}  // namespace cpu
