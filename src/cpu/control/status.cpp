// Moves of SR, CCR and USP; ORI, ANDI and EORI to CCR and SR.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_status_forms() {}
}  // namespace cpu
