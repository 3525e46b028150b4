// LEA, PEA and CHK.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_lea_pea_chk_forms() {}
}  // namespace cpu
