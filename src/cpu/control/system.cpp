// TRAP, TRAPV, STOP, RESET and NOP.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_system_forms() {}
}  // namespace cpu
