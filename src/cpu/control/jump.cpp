// JMP, JSR, RTS, RTE, RTR, LINK and UNLK.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_jump_forms() {}
}  // namespace cpu
