// NBCD, TAS, EXT and SWAP.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_misc_forms() {}
}  // namespace cpu
