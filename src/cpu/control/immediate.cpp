// ORI, ANDI, SUBI, ADDI, EORI and CMPI to an effective address.
#include "cpu/ops.h"
#include "cpu/optable.h"

namespace cpu {
void register_immediate_forms() {}
}  // namespace cpu
