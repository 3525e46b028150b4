// Bcc, BRA, BSR and DBcc.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_branch_forms() {}
}  // namespace cpu
